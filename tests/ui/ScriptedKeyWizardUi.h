#pragma once
// The key generator's file dialogs, beeps and message boxes, scripted and recorded.

#include "ui/KeyWizardUi.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qmtest {

struct WizardMessage {
    QString text;
    QString caption;
    qm::MessageIcon icon;
};

class ScriptedKeyWizardUi : public qm::KeyWizardUi {
public:
    QString keyFileAnswer;       // empty: the save dialog is cancelled
    QStringList sourceAnswer;    // empty: the open dialog is cancelled
    QStringList keyFileInitials; // the path each save dialog started with
    int beeps = 0;
    std::vector<WizardMessage> messages;
    bool yesNoAnswer = true; // the answer to every question
    std::vector<WizardMessage> questions;

    QString chooseKeyFile(QWidget*, const QString& initialPath) override
    {
        keyFileInitials << initialPath;
        return keyFileAnswer;
    }
    QStringList chooseSourceFiles(QWidget*) override { return sourceAnswer; }
    QString folderAnswer; // empty: the folder dialog is cancelled
    QString chooseFolder(QWidget*, const QString&) override { return folderAnswer; }
    void beep() override { ++beeps; }
    void showMessage(QWidget*, const QString& text, const QString& caption, qm::MessageIcon icon) override
    {
        messages.push_back({text, caption, icon});
    }
    bool askYesNo(QWidget*, const QString& text, const QString& caption) override
    {
        questions.push_back({text, caption, qm::MessageIcon::None});
        return yesNoAnswer;
    }
    // The question after a key was made: its details and default; answered with the default
    // unless useNewKeyAnswer says otherwise.
    std::optional<bool> useNewKeyAnswer;
    std::vector<std::pair<QString, bool>> useNewKeyQuestions;
    bool askUseNewKey(QWidget*, const QString& details, bool yesIsDefault) override
    {
        useNewKeyQuestions.push_back({details, yesIsDefault});
        return useNewKeyAnswer.value_or(yesIsDefault);
    }
};

} // namespace qmtest
