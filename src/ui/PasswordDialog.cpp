#include "ui/PasswordDialog.h"

#include "platform/Win1252.h"
#include "ui/Icons.h"
#include "ui/SecretBuffer.h"
#include "ui/Strings.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <string>

namespace qm {

namespace {

// A field takes maxLength typed characters, but only one less is read from it, so a 255th
// character is dropped from both entries alike (passwords made so far depend on it).
constexpr qsizetype kReadLimit = static_cast<qsizetype>(SecretBuffer::kCapacity) - 1;

QLineEdit* MakeField(QWidget* parent, int maxLength)
{
    auto* field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(maxLength);
    field->setMinimumWidth(220);
    return field;
}

} // namespace

PasswordDialog::PasswordDialog(QWidget* parent, const QString& prompt, int maxLength, SecretBuffer& output)
    : QDialog(parent), m_output(output)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    if (!prompt.isEmpty())
        setWindowTitle(prompt);
    setWindowIcon(AppIcon());

    auto* picture = new QLabel(this);
    picture->setPixmap(KeyPicture(32));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_entry = MakeField(this, maxLength);
    m_repetition = MakeField(this, maxLength);
    auto* entryLabel = new QLabel(QString::fromUtf8("&Schlüssel:"), this);
    auto* repetitionLabel = new QLabel(QStringLiteral("&Wiederholung:"), this);
    entryLabel->setBuddy(m_entry);
    repetitionLabel->setBuddy(m_repetition);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->addWidget(picture, 0, 0, 2, 1);
    grid->addWidget(entryLabel, 0, 1);
    grid->addWidget(m_entry, 0, 2);
    grid->addWidget(repetitionLabel, 1, 1);
    grid->addWidget(m_repetition, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    m_entry->setFocus();
}

void PasswordDialog::keyPressEvent(QKeyEvent* event)
{
    // There are no buttons: Enter confirms wherever the focus is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PasswordDialog::accept()
{
    const QString entry = m_entry->text().left(kReadLimit);
    const QString repetition = m_repetition->text().left(kReadLimit);
    // Exact comparison: entries that differ in letter case are different passwords.
    if (entry != repetition) {
        clearFields();
        reportError(Text(Str::PasswordMismatch));
        return;
    }
    std::string utf8 = entry.toStdString();
    std::string bytes;
    const bool representable = Utf8ToWin1252(utf8, bytes);
    WipeMemory(utf8.data(), utf8.size());
    if (!representable) {
        WipeMemory(bytes.data(), bytes.size());
        clearFields();
        reportError(Text(Str::PasswordNotRepresentable));
        return;
    }
    m_output.assign(bytes);
    WipeMemory(bytes.data(), bytes.size());

    // Leave no copy of the password in the fields.
    const QString mask(SecretBuffer::kCapacity, QLatin1Char('*'));
    m_entry->setText(mask);
    m_repetition->setText(mask);
    QDialog::accept();
}

void PasswordDialog::clearFields()
{
    m_entry->clear();
    m_repetition->clear();
    m_entry->setFocus();
}

void PasswordDialog::reportError(const QString& text)
{
    QApplication::beep();
    QMessageBox box(QMessageBox::Critical, Text(Str::PasswordErrorCaption), text, QMessageBox::Ok, this);
    box.exec();
    m_entry->setFocus();
}

bool AskPassword(QWidget* parent, SecretBuffer& output)
{
    PasswordDialog dialog(parent, Text(Str::PasswordPrompt), static_cast<int>(SecretBuffer::kCapacity), output);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace qm
