#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qm {

QTranslator* InstallGermanQtTranslations()
{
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
