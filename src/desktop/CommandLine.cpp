/*
 * Reads the desktop program's command line in two passes. AnswerInfoOption scans the raw argv for
 * --help and --version, which can be answered before the window system starts. FilesToOpen later
 * takes the arguments the toolkit left, refuses unknown options and turns every other argument
 * into an absolute path. In both passes "--" ends the options.
 */
#include "CommandLine.h"

#include "Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace qm {

namespace {

// Printed to standard output by AnswerInfoOption, which then returns exit code 0.
constexpr char kHelp[] =
    "Usage: quillmark [OPTION]... [FILE]...\n"
    "\n"
    "Opens the Quillmark window, which encrypts text and files with a one-time pad. Its settings\n"
    "file quillmark.INI is kept in the working directory.\n"
    "\n"
    "Files given are worked on at once, as if chosen in the file commands' dialog:\n"
    "  FILE.qmk   (the cipher suffix of the settings)  decrypted\n"
    "  FILE.asc   (the ASCII-6-bit suffix)             decrypted from ASCII-6-bit text\n"
    "  any other file                                  encrypted, binary or as ASCII-6-bit text,\n"
    "                                                  as the program then asks\n"
    "The password and every other question are asked in the window.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "  --             end of options: every following argument is a file\n"
    "\n"
    "Qt's own options (for example -platform, -style) are accepted as well.\n"
    "For scripts and terminals see quillmark-cli(1).\n";

} // namespace

std::optional<int> AnswerInfoOption(int argc, char** argv)
{
    // The scan stops at the first "--", so a file named "--help" given after it is not answered as
    // an option.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("quillmark " QUILLMARK_VERSION "\n", stdout);
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> FilesToOpen(const QStringList& arguments)
{
    std::vector<std::string> files;
    bool optionsEnded = false;
    // Starts at 1 because the first argument is the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Only the first "--" ends the options; any later "--" is kept as a file name.
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        // The size check lets a lone "-" through as a file name rather than an unknown option.
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            std::fprintf(stderr, "quillmark: unknown option '%s'\nTry 'quillmark --help'.\n",
                         argument.toLocal8Bit().constData());
            // Nothing is returned after the message; the desktop main then exits with 2.
            return std::nullopt;
        }
        // Absolute now: the file dialogs may change the working directory before a batch runs.
        files.push_back(QFile::encodeName(QFileInfo(argument).absoluteFilePath()).toStdString());
    }
    return files;
}

} // namespace qm
