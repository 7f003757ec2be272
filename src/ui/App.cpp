#include "ui/App.h"

#include "ui/MainDialog.h"

#include <QTimer>

namespace qm {

App::App(std::string programName) : m_programName(std::move(programName)) {}

int App::run()
{
    m_settings = Settings{};
    // Taken once: the file dialogs may change the working directory later.
    m_settingsPath = SettingsPath(m_programName);
    LoadSettings(m_settings, m_settingsPath);
    {
        MainDialog window(m_settings, m_settingsPath);
        if (!m_startFiles.empty())
            QTimer::singleShot(0, &window, [&window, this] { window.openFiles(m_startFiles); });
        window.exec();
    }
    SaveSettings(m_settings, m_settingsPath);
    return 0;
}

} // namespace qm
