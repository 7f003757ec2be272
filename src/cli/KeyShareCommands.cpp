// key share|destroy and the mark of a shared key: a pad for two, handed over and ended.

#include "cli/Commands.h"
#include "cli/KeyChecks.h"
#include "cli/KeyShareText.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace qm {

namespace {

// --yes is a flag without a value, tested with has.
constexpr OptionSpec kDestroyOptions[] = {{"yes", false}};

std::string HalfWord(PadHalf half)
{
    // Used only for a mark's half; any value other than First reads as "second".
    return half == PadHalf::First ? "first" : "second";
}

// Asks on the terminal; anything but "y" or "yes" (or no terminal at all) is no.
bool AskOnTerminal(const std::string& question)
{
    // Without a terminal on standard input, the answer is no, so a script without --yes keeps the
    // key.
    if (::isatty(STDIN_FILENO) != 1)
        return false;
    // The question goes to stderr, which keeps stdout free of prompts.
    std::fputs((question + " [y/N] ").c_str(), stderr);
    std::fflush(stderr);
    std::string answer;
    // End of input or a read error counts as no.
    if (!std::getline(std::cin, answer))
        return false;
    // Only these three answers count; "Yes" or "YES" keep the key.
    return answer == "y" || answer == "Y" || answer == "yes";
}

} // namespace

// Taken gives an informational line. NoMark and KeyUsed fall through to the empty string, which
// use-key does not print.
std::string MarkOutcomeText(const MarkResult& result, const std::string& keyPath)
{
    switch (result.outcome) {
    case MarkOutcome::Taken:
        return "'" + keyPath + "' is a pad for two: as its mark says, this side encrypts in the " +
               HalfWord(result.mark.half) + " half (middle " + std::to_string(result.mark.middle) + " of " +
               std::to_string(result.mark.size) + " bytes); fingerprint " + result.mark.fingerprint;
    case MarkOutcome::Mismatch:
        return "the mark '" + result.markPath + "' does not belong to this key (its size, middle or fingerprint " +
               "differs, or it was changed): no half was taken from it. Compare the key's fingerprint with the " +
               "other person's";
    case MarkOutcome::Failed:
        return "the half named by '" + result.markPath + "' could not be recorded";
    case MarkOutcome::NoMark:
    case MarkOutcome::KeyUsed:
        break;
    }
    return {};
}

int RunKeyShare(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed = ParseCommandArgs(context, "key share", args, {}, kKeyShareHelp, exitCode);
    if (!parsed)
        return exitCode;
    // Exactly two operands, key file then folder.
    if (parsed->operands.size() != 2)
        return UsageError("key share", "key share takes the key file and the folder of the copy");
    const std::string& keyPath = parsed->operands[0];
    const ShareResult result = context.session().shareKey(keyPath, parsed->operands[1]);
    switch (result.status) {
    case ShareStatus::Shared:
        // Only the copy's path goes to stdout, for scripts. The explanation goes to stderr.
        PrintLine(result.copyPath);
        PrintError("'" + keyPath + "': this side encrypts in the first half; the copy '" + result.copyPath +
                   "' and its mark take the second. Fingerprint: " + result.fingerprint);
        // Shared is the only status that can end the command with kExitOk.
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
    case ShareStatus::KeyUnusable:
        PrintError(WithReason("cannot share the key file '" + keyPath + "'", UnreadableKeyReason(keyPath)) +
                   " (a key must be a regular file of 1 byte to 2 GiB)");
        break;
    case ShareStatus::KeyUsed:
        PrintError("the key file '" + keyPath +
                   "' served messages already: its halves could hold used pad, so it is not shared. "
                   "Share a new key");
        break;
    case ShareStatus::TargetExists:
        PrintError("'" + result.failedPath + "' exists already; nothing was written");
        break;
    case ShareStatus::CopyFailed:
        PrintError(
            WithReason("cannot write the copy '" + result.failedPath + "'", UnwritableReason(result.failedPath)));
        break;
    case ShareStatus::CopyDiffers:
        PrintError("the copy '" + result.copyPath +
                   "' read back different from the key; it was removed. "
                   "Check the drive and try again");
        break;
    case ShareStatus::MarkFailed:
        PrintError("cannot write the mark '" + result.failedPath + "'; the copy was removed again");
        break;
    case ShareStatus::HalfFailed:
        // A first half already in use gets its own message; every other half failure is worded by
        // ReportLedgerFailure.
        if (result.half.change == HalfChange::HalfInUse)
            PrintError("the first half of '" + keyPath + "' was used already; copy and mark were removed again");
        else
            ReportLedgerFailure({result.half.status, result.half.failedPath, 0, {}});
        break;
    }
    // Every status that breaks out of the switch ends here as a failure.
    return kExitFailed;
}

int RunKeyDestroy(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    // Shares the help text of "key share", which covers both subcommands.
    const auto parsed = ParseCommandArgs(context, "key destroy", args, kDestroyOptions, kKeyShareHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (parsed->operands.size() != 1)
        return UsageError("key destroy", "key destroy takes one key file");
    const std::string& keyPath = parsed->operands[0];
    // With --yes there is no question. Otherwise only a yes typed on a terminal lets the key be
    // destroyed.
    if (!parsed->has("yes") && !AskOnTerminal("Overwrite and remove the key file '" + keyPath +
                                              "'? Messages made with it can never be decrypted again.")) {
        PrintError("the key file '" + keyPath + "' was kept (give --yes to destroy it without asking)");
        return kExitFailed;
    }
    // Set by destroyKey to tell whether the settings file was written after the key left the
    // history.
    bool saved = true;
    switch (context.session().destroyKey(keyPath, saved)) {
    case DestroyStatus::Destroyed:
        PrintError("the key file '" + keyPath + "' was overwritten and removed; its record of used pad stays");
        // The key is gone, but an unsaved settings file still makes the command fail.
        if (!saved) {
            ReportSettingsNotSaved(context.session().settingsPath());
            return kExitFailed;
        }
        return kExitOk;
    case DestroyStatus::NotOwnFile:
        PrintError("'" + keyPath + "' is not a regular file of your own; it was not touched");
        return kExitFailed;
    // Leaves the switch for the general message below, which adds a reason why the path cannot be
    // written.
    case DestroyStatus::Failed:
        break;
    }
    PrintError(WithReason("cannot overwrite and remove the key file '" + keyPath + "'", UnwritableReason(keyPath)));
    return kExitFailed;
}

} // namespace qm
