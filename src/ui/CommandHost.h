#pragma once
// What the commands of the main window need from it: the settings, the key box, the status
// line, message boxes, the password and file dialogs. Tests script it.

#include "ops/KeyUi.h"
#include "ui/Strings.h"

#include <QString>

#include <string>

class QWidget;

namespace qm {

struct Settings;
class KeySession;
class SecretBuffer;

class CommandHost : public KeyUi {
public:
    // The owner of the dialogs and progress windows that commands open.
    virtual QWidget* ownerWindow() = 0;
    // The session every command of the window works in: settings, key history, pad ledger.
    virtual KeySession& session() = 0;
    virtual Settings& settings() = 0;
    virtual const std::string& settingsPath() const = 0;
    // Measures the key files and shows the history in the key box.
    virtual void refreshKeyBox() = 0;
    // Runs the password dialog; true when output holds the password.
    virtual bool askPassword(SecretBuffer& output) = 0;
    // A question with yes and no over the main window; true for yes (no is the default).
    virtual bool askYesNo(const QString& text, const QString& caption, MessageIcon icon) = 0;
    // An existing file chosen by the user, or an empty text when cancelled.
    virtual QString chooseFileToOpen(const QString& title, const QString& filter, const QString& initial) = 0;
    // A file name to write, overwriting confirmed, or an empty text when cancelled.
    virtual QString chooseFileToSave(const QString& title, const QString& filter, const QString& defaultSuffix) = 0;

    // A short note beside the status line, shown until the status changes; empty clears it.
    // Where room is short, the part shortenable (a folder in it) is shortened first.
    virtual void setNote(const QString& text, const QString& shortenable = {}) { (void)text, (void)shortenable; }

    std::string text(Str id, const std::string& argument) override
    {
        return Text(id, QString::fromStdString(argument)).toStdString();
    }
    void setStatus(Str id) { setStatus(Text(id).toStdString()); }
    // The settings file could not be written (a key's position is on record all the same).
    void reportSettingsNotSaved() { reportSettingsNotSaved(settingsPath()); }
    using KeyUi::reportSettingsNotSaved;
    void message(const QString& text, const QString& caption, MessageIcon icon)
    {
        showMessage(text.toStdString(), caption.toStdString(), icon);
    }
    using KeyUi::setStatus;
};

} // namespace qm
