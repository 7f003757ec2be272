// The desktop program: encrypts text and files with a one-time pad.

#include "CommandLine.h"
#include "Version.h"
#include "platform/ProcessHardening.h"
#include "ui/App.h"
#include "ui/QtTranslations.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // First of all, before any password or plaintext can reach memory.
    qm::DisableCoreDumps();
    if (const std::optional<int> answered = qm::AnswerInfoOption(argc, argv))
        return *answered;
    qm::GermanQtLocale germanQtLocale;
    QApplication application(argc, argv);
    germanQtLocale.release();
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    qm::InstallGermanQtTranslations();
    QApplication::setApplicationVersion(QStringLiteral(QUILLMARK_VERSION));
    std::optional<std::vector<std::string>> files = qm::FilesToOpen(QApplication::arguments());
    if (!files)
        return 2;
    qm::App app("quillmark");
    app.setStartFiles(std::move(*files));
    return app.run();
}
