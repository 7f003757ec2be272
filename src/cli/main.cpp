// quillmark-cli: the desktop program's encryption, conversion, key generation and tests for
// scripts and terminals, sharing its settings file and key history.

#include "Version.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "platform/OwnFile.h"
#include "platform/ProcessHardening.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

// Each runner gets the shared context and only the arguments after the command word.
struct Command {
    std::string_view name;
    int (*run)(CliContext&, CommandArgs);
};

// FindCommand matches names whole, so "key" does not match "keys" and the order of entries does
// not matter.
constexpr Command kCommands[] = {
    {"encrypt", RunEncryptCommand},
    {"decrypt", RunDecryptCommand},
    {"encode", RunEncodeCommand},
    {"decode", RunDecodeCommand},
    {"text-encrypt", RunTextEncryptCommand},
    {"text-decrypt", RunTextDecryptCommand},
    {"keys", RunKeysCommand},
    {"use-key", RunUseKeyCommand},
    {"key", RunKeyCommand},
    {"selftest", RunSelfTestCommand},
    {"generator-test", RunGeneratorTestCommand},
};

constexpr char kProgramHelp[] =
    "Usage: quillmark-cli [--ini PATH] [--quiet] [--verbose] COMMAND [ARGUMENTS]\n"
    "       quillmark-cli --help | --version\n"
    "\n"
    "Encrypts text and files with a one-time pad, sharing the settings and key history of the\n"
    "desktop program (quillmark.INI in the working directory, or the file given with --ini).\n"
    "Every encryption uses the current key, the first of 'keys'.\n"
    "\n"
    "Commands:\n"
    "  encrypt [--armor] [--delete] FILE...   encrypt files (FILE.qmk, with --armor FILE.asc)\n"
    "  decrypt [--armor] [--delete] FILE...   decrypt cipher files (~FILE)\n"
    "  encode FILE...                         convert files to ASCII-6-bit text (FILE.asc)\n"
    "  decode FILE...                         convert ASCII-6-bit text back (~FILE)\n"
    "  text-encrypt, text-decrypt             standard input to standard output, as the editor\n"
    "  keys                                   list the key history\n"
    "  use-key PADFILE                        make PADFILE the current key\n"
    "  key create|extend|mix|normalize|stats  build and refine key files\n"
    "  selftest FILE...                       round-trip files through the engine\n"
    "  generator-test                         check the pseudo-random generator\n"
    "\n"
    "Passwords are read from the terminal without echo, or from the first line of the file\n"
    "given with --password-file FILE. Progress goes to standard error when it is a terminal;\n"
    "--quiet silences it; --verbose also says how many files were written and where, and that\n"
    "authenticated data was verified. Exit status: 0 success, 1 failure, 2 wrong usage.\n"
    "'quillmark-cli COMMAND --help' describes a command.\n";

// A settings file chooses the key and where outputs go: one that someone else wrote, or could
// have changed, is not used.
bool SettingsFileTrusted(const std::string& path)
{
    // A missing file passes, so the program can run with no settings file yet. Only another owner
    // or write access for others gets the file refused.
    switch (CheckOwnFile(path)) {
    case FileTrust::OtherOwner:
        PrintError("the settings file '" + path + "' belongs to another user; it is not used");
        return false;
    case FileTrust::WritableByOthers:
        PrintError("the settings file '" + path +
                   "' can be changed by other users; it is not used"
                   " (make it writable by its owner only: chmod go-w)");
        return false;
    case FileTrust::Missing:
    case FileTrust::Own:
    case FileTrust::Unknown: // the reading check below tells
        return true;
    }
    // Reached only if CheckOwnFile returns a value outside the listed cases; such a file is
    // treated as usable.
    return true;
}

const Command* FindCommand(std::string_view name)
{
    for (const Command& command : kCommands)
        if (command.name == name)
            return &command;
    return nullptr;
}

// Global options are read only before the command word. The first argument not starting with "-"
// ends them, and anything after the command word goes to the command. For example, ["--quiet",
// "encrypt", "--armor", "a"] stops with i = 1, and encrypt receives ["--armor", "a"].
int Run(const std::vector<std::string>& args)
{
    CliContext context;
    std::optional<std::string> iniPath;
    std::size_t i = 0;
    for (; i < args.size() && args[i].starts_with("-"); ++i) {
        const std::string& arg = args[i];
        // Options are handled in the order given. "--help --bogus" prints the help, while "--bogus
        // --help" is a usage error.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kProgramHelp, stdout);
            return kExitOk;
        }
        if (arg == "--version") {
            std::fputs("quillmark-cli " QUILLMARK_VERSION "\n", stdout);
            return kExitOk;
        }
        if (arg == "--quiet") {
            context.quiet = true;
        } else if (arg == "--verbose") {
            context.verbose = true;
        } else if (arg == "--ini" && i + 1 < args.size()) {
            // The pre-increment consumes the value, so the loop's own increment moves on to the
            // argument after it.
            iniPath = args[++i];
        } else if (arg.starts_with("--ini=")) {
            // Six characters skip "--ini=". An empty value here is refused only after the command
            // word has been checked.
            iniPath = arg.substr(6);
        } else {
            return UsageError({}, arg == "--ini" ? "option '--ini' needs a value" : "unknown option '" + arg + "'");
        }
    }
    if (i == args.size())
        return UsageError({}, "no command given");
    const Command* command = FindCommand(args[i]);
    if (!command)
        return UsageError({}, "unknown command '" + args[i] + "'");
    if (iniPath && iniPath->empty())
        return UsageError({}, "option '--ini' needs a path");

    // An empty path from SettingsPath is read as a working directory too long to build the
    // settings path.
    context.settingsPath = iniPath ? *iniPath : SettingsPath(kProfileProgramName);
    if (context.settingsPath.empty()) {
        PrintError("the working directory's path is too long for the settings file; give --ini PATH");
        return kExitFailed;
    }
    // A refused settings file ends with the usage exit code 2, not the failure code 1.
    if (!SettingsFileTrusted(context.settingsPath))
        return kExitUsage;
    // Settings that exist but cannot be read would be replaced by defaults and an empty history.
    if (::access(context.settingsPath.c_str(), F_OK) == 0 && ::access(context.settingsPath.c_str(), R_OK) != 0) {
        PrintError("cannot read the settings file '" + context.settingsPath + "'");
        return kExitFailed;
    }
    LoadSettings(context.settings, context.settingsPath);
    // Settings are loaded only after every check has passed. The command gets the arguments after
    // its own word.
    return command->run(context, CommandArgs(args).subspan(i + 1));
}

} // namespace

} // namespace qm

int main(int argc, char** argv)
{
    // Failure only prints a warning; the program still runs.
    if (!qm::DisableCoreDumps())
        qm::PrintError("warning: core dumps could not be switched off; a crash may write secrets to disk");
    qm::InstallInterruptHandler();
    // argv[0] is left out, so args[0] is the first option or the command word.
    const std::vector<std::string> args(argv + 1, argv + argc);
    return qm::Run(args);
}
