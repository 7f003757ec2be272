#pragma once
// What the key generator's pages need from the desktop besides their own dialogs: the two file
// dialogs, the beep and message boxes. Tests script it.

#include "files/MessageIcon.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace qm {

class KeyWizardUi {
public:
    virtual ~KeyWizardUi() = default;

    // The name for the key file, overwriting an existing file confirmed; empty when cancelled.
    virtual QString chooseKeyFile(QWidget* parent, const QString& initialPath) = 0;
    // Existing files to add as key sources, in the dialog's order; empty when cancelled.
    virtual QStringList chooseSourceFiles(QWidget* parent) = 0;
    // The default beep.
    virtual void beep() = 0;
    // A message box with one OK button, owned by parent.
    virtual void showMessage(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon) = 0;
    // An existing folder, or an empty text when cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& title) = 0;
    // A warning with Yes and No, owned by parent, No the default; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text, const QString& caption) = 0;
    // Whether the key just made becomes the current key ("Den neuen Schlüssel jetzt verwenden?");
    // details name both keys; yesIsDefault when no other key is current.
    virtual bool askUseNewKey(QWidget* parent, const QString& details, bool yesIsDefault) = 0;
};

} // namespace qm
