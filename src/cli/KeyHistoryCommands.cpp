// keys and use-key: the key history as the key box shows it, and choosing the current key.

#include "cli/Commands.h"
#include "cli/KeyChecks.h"
#include "cli/KeyShareText.h"
#include "cli/TerminalBatchUi.h"
#include "ops/KeySession.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace qm {

namespace {

// Passed to ParseCommandArgs as the text of "keys --help".
constexpr char kKeysHelp[] =
    "Usage: quillmark-cli keys\n"
    "\n"
    "Lists the key history as the desktop program's key box shows it, the current key first:\n"
    "path (used / size, percent used), with \" - rd\" for a key file that cannot be written, and\n"
    "\" - first half\" or \" - second half\" for a key shared with one other person and split,\n"
    "and the key's fingerprint (\" - fingerprint K7M2-9QXD-4RTA\") to compare with that person.\n";

// --half carries a word, read with value("half"), unlike key destroy's --yes, which is marked
// false and only tested with has.
constexpr OptionSpec kUseKeyOptions[] = {{"half", true}};

constexpr char kUseKeyHelp[] =
    "Usage: quillmark-cli use-key [--half first|second|whole] PADFILE\n"
    "\n"
    "Makes PADFILE the current key, as the desktop program's browse button does: its path with\n"
    "links resolved becomes the first entry of the key history. A key used before, from any\n"
    "folder or under any path, continues where it was. The settings file is saved at once.\n"
    "Prints the key's line of the key history.\n"
    "--half splits a key shared with one other person: this side encrypts only in the first half\n"
    "(from the start to the middle) or the second half (from the middle to the end); decryption\n"
    "reads anywhere. A half can be chosen only while nothing of it was used. \"whole\" lifts it.\n"
    "Without --half, a copy made by \"key share\" takes the half its mark (PADFILE.share) names,\n"
    "the first time it is chosen while nothing of it is used.\n";

// The English wording of a key line's half note (" - first half up to 32.0 KB"), which the key
// box words in German.
std::string English(Str id, const std::string& argument)
{
    // Matches the wording function that keyLines and currentKeyLine take, so both print English.
    return EnglishText(id, argument);
}

// The full path, as the desktop program's file dialog gives it.
std::string FullPath(const std::string& path)
{
    // The error_code overload of absolute does not throw. On failure the given path is returned
    // unchanged.
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    // lexically_normal folds "." and ".." in the text alone. From /home/u, "keys/../pad.bin"
    // becomes "/home/u/pad.bin".
    return error ? path : absolute.lexically_normal().string();
}

} // namespace

int RunKeysCommand(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    // When nothing is parsed, ParseCommandArgs has already dealt with the input, and exitCode is
    // what the command returns.
    const auto parsed = ParseCommandArgs(context, "keys", args, {}, kKeysHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (!parsed->operands.empty())
        return UsageError("keys", "keys takes no arguments");
    // Where each key's next encryption starts, as the record has it: another program (the desktop
    // one, a half chosen there) may have moved on without this settings file.
    const std::vector<std::string> lines = context.session().keyLines(English);
    // Each with its fingerprint, for comparing the key with the other person's copy.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // lines[i] is paired with settings.keys[i], so keyLines must give one line per key record,
        // in history order. A key without a fingerprint just gets no suffix.
        const std::optional<std::string> fingerprint = context.session().fingerprint(context.settings.keys[i].path);
        PrintLine(lines[i] + (fingerprint ? " - fingerprint " + *fingerprint : std::string()));
    }
    // A failed flush, such as a closed pipe, turns into kExitFailed even though every line was
    // handed to stdout.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

int RunUseKeyCommand(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed = ParseCommandArgs(context, "use-key", args, kUseKeyOptions, kUseKeyHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (parsed->operands.size() != 1)
        return UsageError("use-key", "use-key takes one key file");
    // Empty when --half is absent. An unknown word makes ParsePadHalf give nothing, which is a
    // usage error.
    std::optional<PadHalf> half;
    if (const std::optional<std::string> name = parsed->value("half")) {
        half = ParsePadHalf(*name);
        if (!half)
            return UsageError("use-key", "--half takes first, second or whole");
    }

    // Made absolute before the checks, so the stored path and every message show the same full
    // form.
    const std::string path = FullPath(parsed->operands[0]);
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes the S_ISREG test.
    if (::stat(path.c_str(), &info) != 0) {
        PrintError("cannot use the key file '" + path + "': " + std::strerror(errno));
        return kExitFailed;
    }
    if (!S_ISREG(info.st_mode)) {
        PrintError("cannot use '" + path + "' as a key file: it is not a regular file");
        return kExitFailed;
    }
    if (!context.session().useChosenKeyFile(path)) {
        PrintError("the settings file cannot keep the key path '" + path + "' (longer than " +
                   std::to_string(kMaxKeyPathLength) + " characters, or holding a line break or a double quote)");
        return kExitFailed;
    }
    // After useChosenKeyFile, the chosen key is the first history entry. key refers into
    // settings.keys, so nothing below may reshape that vector while key is in use.
    KeyRecord& key = context.settings.keys[0];
    context.session().measureCurrentKey();
    // Read-only is only a warning; the key is still made current.
    if (context.session().currentKeyReadOnly())
        PrintError("warning: the key file '" + key.path +
                   "' is read-only; used key bytes cannot be erased while encrypting or decrypting");
    // An explicit --half wins; a mark is consulted only without it.
    if (half) {
        const HalfResult result = context.session().chooseHalf(*half);
        // The command fails before SaveKeyState, so the refused half is never saved.
        if (result.change == HalfChange::HalfInUse) {
            PrintError("the " + std::string(PadHalfName(*half)) + " half of '" + key.path +
                       "' was used already; a half can be chosen only while nothing of it is used");
            return kExitFailed;
        }
        if (result.change == HalfChange::Failed) {
            ReportLedgerFailure({result.status, result.failedPath, 0, {}});
            return kExitFailed;
        }
    } else {
        // MarkOutcomeText gives nothing for NoMark and KeyUsed, so nothing is printed then. A
        // Taken mark is reported on stderr and the command goes on.
        const MarkResult mark = context.session().takeHalfFromMark();
        if (const std::string said = MarkOutcomeText(mark, key.path); !said.empty())
            PrintError(said);
        if (mark.outcome == MarkOutcome::Mismatch || mark.outcome == MarkOutcome::Failed)
            return kExitFailed;
    }
    // Reached only when every check and half choice above succeeded.
    if (!SaveKeyState(context))
        return kExitFailed;
    PrintLine(context.session().currentKeyLine(English));
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

} // namespace qm
