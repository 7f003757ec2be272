#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace qm {

namespace {

constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LANG"};

} // namespace

GermanQtLocale::GermanQtLocale()
{
    for (const char* name : kLocaleVariables) {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, "de_DE.UTF-8");
    }
}

void GermanQtLocale::release()
{
    if (m_released)
        return;
    m_released = true;
    // Qt has read the environment by now; this makes sure it has.
    (void)QLocale::system().name();
    for (const auto& [name, value] : m_saved) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    std::setlocale(LC_ALL, "");
}

QTranslator* InstallGermanQtTranslations()
{
    // Sizes, dates and month names in Qt's own dialogs follow the default locale; the program
    // speaks German whatever the environment's language is.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qt_de" brings in the base, widget and dialog texts that the program shows.
    if (!translator->load(QStringLiteral("qt_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace qm
