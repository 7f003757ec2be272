// keys and use-key: the key history as the key box shows it, and choosing the current key.

#include "ops/KeyHistory.h"
#include "cli/Commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace qm {

namespace {

constexpr char kKeysHelp[] =
    "Usage: quillmark-cli keys\n"
    "\n"
    "Lists the key history as the desktop program's key box shows it, the current key first:\n"
    "path (used / size, percent used), with \" - rd\" for a key file that cannot be written.\n";

constexpr char kUseKeyHelp[] =
    "Usage: quillmark-cli use-key PADFILE\n"
    "\n"
    "Makes PADFILE the current key, as the desktop program's browse button does: its path with\n"
    "links resolved becomes the first entry of the key history. A key used before, from any\n"
    "folder or under any path, continues where it was. The settings file is saved at once.\n"
    "Prints the key's line of the key history.\n";

// The full path, as the desktop program's file dialog gives it.
std::string FullPath(const std::string& path)
{
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

} // namespace

int RunKeysCommand(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed = ParseCommandArgs(context, "keys", args, {}, kKeysHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (!parsed->operands.empty())
        return UsageError("keys", "keys takes no arguments");
    for (const std::string& line : MeasureKeyLabels(context.settings))
        PrintLine(line);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

int RunUseKeyCommand(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed = ParseCommandArgs(context, "use-key", args, {}, kUseKeyHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (parsed->operands.size() != 1)
        return UsageError("use-key", "use-key takes one key file");

    const std::string path = FullPath(parsed->operands[0]);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        PrintError("cannot use the key file '" + path + "': " + std::strerror(errno));
        return kExitFailed;
    }
    if (!S_ISREG(info.st_mode)) {
        PrintError("cannot use '" + path + "' as a key file: it is not a regular file");
        return kExitFailed;
    }
    if (!UseChosenKeyFile(context.settings, path)) {
        PrintError("the settings file cannot keep the key path '" + path + "' (longer than " +
                   std::to_string(kMaxKeyPathLength) + " characters, or holding a line break or a double quote)");
        return kExitFailed;
    }
    KeyRecord& key = context.settings.keys[0];
    MeasureKey(key);
    if (NeedsReadOnlyWarning(context.settings, key))
        PrintError("warning: the key file '" + key.path +
                   "' is read-only; used key bytes cannot be erased while encrypting or decrypting");
    if (!SaveKeyState(context))
        return kExitFailed;
    PrintLine(KeyLabel(key));
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

} // namespace qm
