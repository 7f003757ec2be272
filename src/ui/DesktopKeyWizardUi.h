/*
 * Declares the desktop form of KeyWizardUi, whose file dialogs, beep and message boxes are Qt
 * widgets shown over the given parent.
 */
#pragma once
// The key generator's file dialogs and message boxes on the desktop.

#include "ui/KeyWizardUi.h"

namespace qm {

class DesktopKeyWizardUi : public KeyWizardUi {
public:
    QString chooseKeyFile(QWidget* parent, const QString& initialPath) override;
    QStringList chooseSourceFiles(QWidget* parent) override;
    QString chooseFolder(QWidget* parent, const QString& title) override;
    void beep() override;
    void showMessage(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon) override;
    bool askYesNo(QWidget* parent, const QString& text, const QString& caption) override;
    // yesIsDefault picks the button that Enter chooses.
    bool askUseNewKey(QWidget* parent, const QString& details, bool yesIsDefault) override;
};

} // namespace qm
