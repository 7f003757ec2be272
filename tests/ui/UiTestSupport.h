#pragma once
// Helpers of the window tests: acting on modal dialogs, and a main window whose dialogs,
// message boxes and beeps are scripted.

#include "app/Settings.h"
#include "ui/MainDialog.h"
#include "ui/SecretBuffer.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qmtest {

// Runs action on the first modal widget of type T that becomes active, polling from the event
// loop that the modal run itself spins.
template <typename T>
void OnModal(std::function<void(T*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(widget);
        }
    });
    timer->start();
}

struct ShownMessage {
    std::string text;
    std::string caption;
    qm::MessageIcon icon;
};

class ScriptedMainDialog : public qm::MainDialog {
public:
    using MainDialog::MainDialog;

    std::deque<std::string> passwords; // answers of the password dialog; empty: cancelled
    int passwordRequests = 0;
    int beeps = 0;
    int keyBoxRefreshes = 0;
    std::vector<ShownMessage> messages;
    QString fileToOpen;
    QString fileToSave;
    int fileDialogs = 0;
    std::deque<bool> yesNoAnswers; // answers of the yes/no questions in turn; none left: no
    std::vector<ShownMessage> questions;

    bool askPassword(qm::SecretBuffer& output) override
    {
        ++passwordRequests;
        if (passwords.empty())
            return false;
        output.assign(passwords.front());
        passwords.pop_front();
        return true;
    }
    void beep() override { ++beeps; }
    bool askYesNo(const QString& text, const QString& caption, qm::MessageIcon icon) override
    {
        questions.push_back({text.toStdString(), caption.toStdString(), icon});
        if (yesNoAnswers.empty())
            return false;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    void showMessage(const std::string& text, const std::string& caption, qm::MessageIcon icon) override
    {
        messages.push_back({text, caption, icon});
    }
    void refreshKeyBox() override
    {
        ++keyBoxRefreshes;
        MainDialog::refreshKeyBox();
    }
    QString chooseFileToOpen(const QString&, const QString&, const QString&) override
    {
        ++fileDialogs;
        return fileToOpen;
    }
    QString chooseFileToSave(const QString&, const QString&, const QString&) override
    {
        ++fileDialogs;
        return fileToSave;
    }

    std::string status() const;
    std::string editorBytes() const;
    void setEditorBytes(const std::string& bytes);
};

inline std::string ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

inline bool WriteAll(const QString& path, const std::string& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

} // namespace qmtest
