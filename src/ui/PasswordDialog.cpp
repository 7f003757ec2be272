#include "ui/PasswordDialog.h"

#include "platform/SecureWipe.h"
#include "platform/Win1252.h"
#include "ui/FieldWipe.h"
#include "ui/Icons.h"
#include "ui/SecretBuffer.h"
#include "ui/Strings.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <array>
#include <optional>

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

// The text as code-page bytes, converted character by character straight into the wiped
// buffer, so that no other copy is made. False when a character is not in the code page.
bool ToCodePage(QStringView text, SecretBuffer& out)
{
    std::array<char, SecretBuffer::kCapacity> bytes{};
    std::size_t length = 0;
    bool representable = true;
    for (const QChar c : text) {
        const std::optional<unsigned char> byte =
            c.isSurrogate() ? std::nullopt : Win1252FromCodePoint(static_cast<char32_t>(c.unicode()));
        if (!byte || length == bytes.size()) {
            representable = false;
            break;
        }
        bytes[length++] = static_cast<char>(*byte);
    }
    if (representable)
        out.assign(std::string_view(bytes.data(), length));
    WipeBytes(bytes.data(), bytes.size());
    return representable;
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
    // The labels say "Schlüssel" for the password; a screen reader says what is asked for.
    m_entry->setAccessibleName(Text(Str::AccPasswordName));
    m_entry->setAccessibleDescription(Text(Str::AccPasswordDescription));
    m_repetition->setAccessibleName(Text(Str::AccRepetitionName));
    m_repetition->setAccessibleDescription(Text(Str::AccRepetitionDescription));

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
    SecretBuffer converted;
    bool matched = false;
    bool representable = false;
    {
        // Taken once: text() shares each field's storage, and the views copy nothing.
        const QString entryText = m_entry->text();
        const QString repetitionText = m_repetition->text();
        const QStringView entry = QStringView(entryText).left(kReadLimit);
        const QStringView repetition = QStringView(repetitionText).left(kReadLimit);
        // Exact comparison: entries that differ in letter case are different passwords.
        matched = entry == repetition;
        representable = matched && ToCodePage(entry, converted);
    }
    // Whatever the outcome, nothing of either entry stays in the fields.
    clearFields();
    if (!matched) {
        reportError(Text(Str::PasswordMismatch));
        return;
    }
    if (!representable) {
        reportError(Text(Str::PasswordNotRepresentable));
        return;
    }
    m_output.assign(converted.view());
    QDialog::accept();
}

void PasswordDialog::reject()
{
    clearFields();
    QDialog::reject();
}

PasswordDialog::~PasswordDialog()
{
    WipeField(*m_entry);
    WipeField(*m_repetition);
}

void PasswordDialog::clearFields()
{
    WipeField(*m_entry);
    WipeField(*m_repetition);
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
