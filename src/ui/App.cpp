#include "ui/App.h"
#include "ops/KeySession.h"

#include "platform/OwnFile.h"
#include "ui/FocusRing.h"
#include "ui/MainDialog.h"
#include "ui/Strings.h"

#include <QApplication>
#include <QMessageBox>

#include <QTimer>

namespace qm {

namespace {

// A settings file chooses the key and where plaintext is written: one that someone else wrote,
// or could have changed, is neither read nor overwritten.
bool SettingsFileTrusted(const std::string& path)
{
    const FileTrust trust = CheckOwnFile(path);
    if (trust != FileTrust::OtherOwner && trust != FileTrust::WritableByOthers)
        return true;
    const Str text = trust == FileTrust::OtherOwner ? Str::SettingsFileOtherOwner : Str::SettingsFileWritableByOthers;
    QApplication::beep();
    QMessageBox box(QMessageBox::Critical, Text(Str::ErrorCaption), Text(text, QString::fromStdString(path)),
                    QMessageBox::Ok);
    box.exec();
    return false;
}

} // namespace

App::App(std::string programName) : m_programName(std::move(programName)) {}

int App::run()
{
    m_settings = Settings{};
    // Taken once: the file dialogs may change the working directory later.
    m_settingsPath = SettingsPath(m_programName);
    if (!SettingsFileTrusted(m_settingsPath))
        return kExitUntrustedSettings;
    LoadSettings(m_settings, m_settingsPath);
    InstallFocusRing();
    {
        MainDialog window(m_settings, m_settingsPath);
        if (!m_startFiles.empty())
            QTimer::singleShot(0, &window, [&window, this] { window.openFiles(m_startFiles); });
        window.exec();
    }
    KeySession(m_settings, m_settingsPath).save();
    return 0;
}

} // namespace qm
