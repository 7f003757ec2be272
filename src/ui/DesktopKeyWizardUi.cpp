/*
 * Implements the key wizard's dialogs with modal Qt widgets. Each method builds a QFileDialog or
 * QMessageBox on the stack over the given parent, runs exec(), and turns the outcome into a path,
 * a list or a bool. An empty result stands for cancel.
 */
#include "ui/DesktopKeyWizardUi.h"

#include "texts/Texts.h"
#include "ui/MainDialog.h"
#include "ui/MessageBoxIcon.h"
#include "ui/Strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace qm {

QString DesktopKeyWizardUi::chooseKeyFile(QWidget* parent, const QString& initialPath)
{
    // The pipe-separated key file filter from the text table passes through FileDialogFilter
    // before the dialog gets it.
    QFileDialog dialog(parent, Text(Str::ChooseKeyTitle), QString(),
                       FileDialogFilter(QString::fromUtf8(kKeyFileFilter)));
    // A save dialog in AnyFile mode lets the user name a key file that does not exist yet; the
    // default suffix adds "pad" to a name typed without one.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pad"));
    if (!initialPath.isEmpty())
        dialog.selectFile(initialPath);
    // Cancel, or an accepted dialog with nothing selected, gives an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QStringList DesktopKeyWizardUi::chooseSourceFiles(QWidget* parent)
{
    QFileDialog dialog(parent, Text(Str::ImportFilesTitle), QString(),
                       FileDialogFilter(QStringLiteral("Alle Dateien (*.*)|*.*|")));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Cancel gives an empty list; on accept every selected existing file is returned.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString DesktopKeyWizardUi::chooseFolder(QWidget* parent, const QString& title)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    // Files are hidden, so only a folder can be picked.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void DesktopKeyWizardUi::beep()
{
    QApplication::beep();
}

void DesktopKeyWizardUi::showMessage(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon)
{
    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok, parent);
    // Plain text keeps paths and messages from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool DesktopKeyWizardUi::askYesNo(QWidget* parent, const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    // No is the default, so pressing Enter never confirms.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool DesktopKeyWizardUi::askUseNewKey(QWidget* parent, const QString& details, bool yesIsDefault)
{
    QMessageBox box(QMessageBox::Question, Text(Str::AttentionCaption), Text(Str::UseNewKeyQuestion),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(details);
    // The caller chooses which answer Enter gives; the details appear as informative text under
    // the question.
    box.setDefaultButton(yesIsDefault ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace qm
