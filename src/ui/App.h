#pragma once
// The program's life: settings loaded, the main window run modally as the one main loop,
// settings saved on every way out.

#include "app/Settings.h"

#include <string>
#include <vector>

namespace qm {

// The exit code when the settings file was refused as not the user's own.
inline constexpr int kExitUntrustedSettings = 2;

class App {
public:
    // programName names the INI file: programName without extension, followed by ".INI".
    explicit App(std::string programName);

    // Files to work on as soon as the window is shown, as if dropped on it.
    void setStartFiles(std::vector<std::string> paths) { m_startFiles = std::move(paths); }

    // Needs a QApplication. Returns the process's exit code: 0, or kExitUntrustedSettings when
    // the settings file was refused (the user is told, nothing is read or written).
    int run();

    const Settings& settings() const { return m_settings; }
    const std::string& settingsPath() const { return m_settingsPath; }

private:
    std::string m_programName;
    Settings m_settings;
    std::string m_settingsPath;
    std::vector<std::string> m_startFiles;
};

} // namespace qm
