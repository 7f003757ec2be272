#pragma once
// Qt's own texts (file dialogs, "already exists" questions, Yes and No) in German, to match the
// program's German user interface.

#include <QByteArray>

#include <utility>
#include <vector>

class QTranslator;

namespace qm {

// Qt's own dialogs show sizes, dates and month names in the system locale, which Qt reads from
// the environment (LC_ALL, LC_MESSAGES, LC_TIME, LANG) once, while the application object is
// made. Made before the application object, this asks Qt for German there; release() (after
// the application object exists) gives the environment and the C library's locale back, so
// that child processes and printf keep the user's settings (the key box's "1.5 KB" keeps its
// point).
class GermanQtLocale {
public:
    GermanQtLocale();
    ~GermanQtLocale() { release(); }
    GermanQtLocale(const GermanQtLocale&) = delete;
    GermanQtLocale& operator=(const GermanQtLocale&) = delete;
    void release();

private:
    std::vector<std::pair<const char*, QByteArray>> m_saved; // value, or null when unset
    bool m_released = false;
};

// Loads Qt's German translations from the Qt installation and installs them in the running
// application; nothing (null) when they are not installed. The application owns the result.
QTranslator* InstallGermanQtTranslations();

} // namespace qm
