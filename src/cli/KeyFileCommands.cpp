// key create|extend|mix|normalize|stats: the key generator's work on one key file. Parameters
// default to the settings, and what is given is stored there, as the desktop program's dialogs do.

#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/KeyChecks.h"
#include "cli/KeyShareText.h"
#include "cli/KeySourceArgs.h"
#include "cli/ProgressLine.h"
#include "cli/TerminalBatchUi.h"
#include "keygen/KeySource.h"
#include "keygen/StatisticsText.h"
#include "ops/KeyLookup.h"
#include "ops/KeyRefine.h"

#include <cstdio>
#include <limits>
#include <sys/stat.h>

namespace qm {

namespace {

constexpr char kKeyHelp[] =
    "Usage: quillmark-cli key create [--force] PADFILE [SOURCE...]\n"
    "       quillmark-cli key extend PADFILE SOURCE...\n"
    "       quillmark-cli key mix PADFILE [--passes N] [--window W] [--exchanges E] [--seed S]\n"
    "       quillmark-cli key normalize PADFILE [--window W] [--seed S]\n"
    "       quillmark-cli key stats PADFILE\n"
    "       quillmark-cli key check PADFILE [--from N]\n"
    "       quillmark-cli key share PADFILE FOLDER\n"
    "       quillmark-cli key destroy [--yes] PADFILE\n"
    "\n"
    "Builds and refines key (pad) files, as the desktop program's key generator does.\n"
    "\n"
    "  create     writes PADFILE from the sources, in order (without sources: sys with RndNum\n"
    "             bytes); an existing file is replaced only with --force\n"
    "  extend     appends the sources' bytes to the existing PADFILE\n"
    "  mix        shuffles PADFILE in place (defaults: MixNumPass, MixWindowSize, MixNumExchg);\n"
    "             rearranging bytes adds no secrecy\n"
    "  normalize  replaces bytes that repeat within a window of recent bytes (RepLimWindowSize)\n"
    "             with generator bytes; this makes no key more secret\n"
    "  stats      prints the statistics of the bytes and of their histogram\n"
    "  check      grades the key's bytes (its unused part when it is in the key history);\n"
    "             \"key check --help\" lists the tests\n"
    "  share      hands a checked copy to another person, split in halves (\"key share --help\")\n"
    "  destroy    overwrites and removes a key that is no longer needed\n"
    "\n"
    "Sources:\n"
    "  sys:COUNT               COUNT bytes from the system's cryptographic random generator\n"
    "                          (getrandom); an empty COUNT (\"sys\") takes RndNum. Use this\n"
    "                          for keys that protect anything.\n"
    "  file:PATH               the bytes of a file; a folder gives its files that match\n"
    "                          DragDropFileMask (with subfolders when IncludeSubDirs is 1);\n"
    "                          devices and pipes are refused\n"
    "  rnd:SEED:COUNT          COUNT pseudo-random bytes from SEED: not secret, for tests\n"
    "                          (anyone with the seed, or a few of the bytes, rebuilds them all);\n"
    "                          an empty SEED or COUNT (\"rnd::4096\", \"rnd\") takes RndSeed or RndNum\n"
    "\n"
    "Numbers given are stored in the settings file as the new defaults; the seed (RndSeed) is\n"
    "the generator state that mixing and normalizing advance and save.\n";

// --force is a flag and takes no value.
constexpr OptionSpec kCreateOptions[] = {{"force", false}};
constexpr OptionSpec kMixOptions[] = {{"passes", true}, {"window", true}, {"exchanges", true}, {"seed", true}};
constexpr OptionSpec kNormalizeOptions[] = {{"window", true}, {"seed", true}};

// 2147483647 is the limit for passes, windows and exchanges; only the seed may use the full 32-bit
// range.
constexpr auto kMaxSigned = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());

// Reads an option into a setting; false after a usage error.
bool TakeNumber(const ParsedArgs& args, std::string_view name, std::uint32_t limit, std::uint32_t& setting,
                int& exitCode)
{
    // An absent option leaves the setting as it was and counts as success.
    const auto text = args.value(name);
    if (!text)
        return true;
    const auto number = ParseUnsigned32(*text);
    // For example, --passes 3000000000 exceeds kMaxSigned and is refused, with the limit named in
    // the message.
    if (!number || *number > limit) {
        exitCode = UsageError("key", "--" + std::string(name) + " takes a whole number from 0 to " +
                                         std::to_string(limit) + ", not '" + *text + "'");
        return false;
    }
    setting = *number;
    return true;
}

int Interrupted(const std::string& keyPath)
{
    // Nothing is rolled back; the file keeps the bytes written before the stop.
    PrintError("interrupted; the key file '" + keyPath + "' keeps what was written so far");
    return kExitFailed;
}

std::string UpdateFailure(const std::string& keyPath)
{
    // The cause comes from readability first and from writability only when the file can be read;
    // with neither cause, the bare message is returned.
    std::string reason = UnreadableReason(keyPath);
    if (reason.empty())
        reason = UnwritableReason(keyPath);
    return WithReason("cannot update the key file '" + keyPath + "'", reason);
}

// Mixing and normalizing move bytes across the whole key: used (or 0xFF-spent) bytes would land
// in the part still to be used.
void ReportPartlyUsed(const std::string& keyPath, std::int64_t position)
{
    PrintError("the key file '" + keyPath + "' is partly used (position " + std::to_string(position) +
               "): mixing or normalizing would move used bytes into the unused part");
}

// Asked before the numbers are read: a partly used key is refused by the run as well.
bool RefusePartlyUsedKey(const CliContext& context, const std::string& keyPath)
{
    // A position of 0 means no byte is recorded as used; any other position refuses the key.
    const std::int64_t position = RefinableKeyUsedUpTo(context.settings, keyPath);
    if (position == 0)
        return false;
    ReportPartlyUsed(keyPath, position);
    return true;
}

// The end of key mix or key normalize; the settings were saved (saved) whatever the result.
int RefineExit(const RefineOutcome& outcome, bool saved, const std::string& keyPath)
{
    // Checked in this order: partly used, failed, interrupted; only then does the saved flag
    // decide, so a refine that worked still exits 1 when the settings were not written.
    if (outcome.result == RefineResult::PartlyUsed) {
        ReportPartlyUsed(keyPath, outcome.usedUpTo);
        return kExitFailed;
    }
    if (outcome.result == RefineResult::Failed) {
        PrintError(UpdateFailure(keyPath));
        return kExitFailed;
    }
    if (InterruptRequested())
        return Interrupted(keyPath);
    return saved ? kExitOk : kExitFailed;
}

std::string AssemblyFailureText(AssemblyFailure failure, bool extend, const std::string& keyPath)
{
    const std::string kept = "; the key file '" + keyPath + "' keeps what was written before";
    switch (failure) {
    case AssemblyFailure::SystemRandom:
        return "the system random generator (getrandom) failed; nothing weaker is used in its place" + kept;
    case AssemblyFailure::NotRegularFile:
        return "a source is not a regular file; for system random bytes use sys:COUNT" + kept;
    case AssemblyFailure::Source:
        return "a source could not be read" + kept;
    // Any other failure falls through to the file's own read or write reason below.
    default:
        break;
    }
    // extend reads and rewrites an existing file, so it uses UpdateFailure; create only needs the
    // path to be writable or creatable.
    return extend ? UpdateFailure(keyPath)
                  : WithReason("cannot write the key file '" + keyPath + "'", UnwritableReason(keyPath));
}

int RunAssemble(CliContext& context, bool extend, CommandArgs args)
{
    const char* command = extend ? "key extend" : "key create";
    int exitCode = kExitOk;
    // extend takes no options; create takes only --force.
    const std::span<const OptionSpec> options = extend ? std::span<const OptionSpec>() : kCreateOptions;
    const auto parsed = ParseCommandArgs(context, command, args, options, kKeyHelp, exitCode);
    if (!parsed)
        return exitCode;
    // create needs at least the key path, and extend also needs one source or more.
    if (parsed->operands.empty() || (extend && parsed->operands.size() < 2))
        return UsageError(command, extend ? "give the key file and at least one source" : "give the key file");
    const std::string& keyPath = parsed->operands[0];

    KeySourceList sources;
    // Every operand after the key file is a source.
    const CommandArgs sourceArgs = CommandArgs(parsed->operands).subspan(1);
    const SourceParse result = ParseKeySources(sourceArgs, keyPath, context.settings, sources);
    // The two failure results map to the usage and failed exit statuses, and nothing further is
    // printed here.
    if (result == SourceParse::UsageError)
        return kExitUsage;
    if (result == SourceParse::Failed)
        return kExitFailed;
    // create with no sources gets one sys source of RndNum bytes; extend cannot get here without a
    // source, because of the usage check above.
    if (sourceArgs.empty())
        AddDefaultSystemSource(context.settings, sources);
    // Sources that parse to no entries stop the command before the key file is touched.
    if (sources.entries.empty()) {
        PrintError("the sources give no key bytes; the key file was not touched");
        return kExitFailed;
    }
    // Checked before stat and before writing, so the key file stays untouched.
    if (const auto self = SourceThatIsTheKey(sources.entries, keyPath)) {
        PrintError("the source '" + *self +
                   "' is the key file itself; a key cannot be made from itself, and the "
                   "key file was not touched");
        return kExitFailed;
    }

    struct stat info {};
    // A successful stat counts as existing, whatever the file type.
    const bool exists = ::stat(keyPath.c_str(), &info) == 0;
    // Without --force an existing file is refused first; with --force the in-use check below still
    // applies.
    if (!extend && exists && !parsed->has("force")) {
        PrintError("the key file '" + keyPath + "' exists; give --force to replace it");
        return kExitFailed;
    }
    // A key that served messages, or that the key history knows, is never replaced by a new one:
    // every message made with it would decrypt to garbage without a word.
    if (!extend && exists && context.session().keyInUse(keyPath)) {
        PrintError("the key file '" + keyPath +
                   "' is a key in use (on record or in the key history); files made "
                   "with it could no longer be decrypted. Remove the file first if that is really meant");
        return kExitFailed;
    }
    if (extend && !exists) {
        PrintError("cannot extend the key file '" + keyPath + "': it does not exist");
        return kExitFailed;
    }

    // Only a warning: the key is still made from the sources given.
    if (!HasSystemSource(sources.entries))
        PrintError("warning: no sys: source: the key holds no system random bytes and may be predictable");

    ProgressLine progress(context.quiet);
    const KeyAssembly assembly =
        context.session().makeKey(extend, keyPath, sources.entries, [&](const AssemblyProgress& p) {
            progress.show("source " + std::to_string(p.sourceNumber) + "/" + std::to_string(p.sourceCount) + ": " +
                          std::to_string(p.done) + " of " + std::to_string(p.total) + " bytes (" +
                          Percent(static_cast<double>(p.done), static_cast<double>(p.total)) + ")");
            // Returning the interrupt flag asks makeKey to stop after what it has written so far.
            return InterruptRequested();
        });
    progress.finish();
    // The seed and count of the runs are remembered whatever became of the file.
    const bool saved = !sources.changedSettings || SaveKeyState(context);
    // A half-fixed key is reported ahead of any other write failure.
    if (assembly.halfFixed) {
        PrintError(keyPath + ": " + EnglishText(Str::KeyHalfFixed, *assembly.halfFixed));
        return kExitFailed;
    }
    if (!assembly.written) {
        PrintError(AssemblyFailureText(assembly.failure, extend, keyPath));
        return kExitFailed;
    }
    // Even a written file fails with exit 1 when an interrupt arrived.
    if (InterruptRequested())
        return Interrupted(keyPath);
    PrintLine(keyPath + ": " + std::to_string(assembly.size) + " bytes");
    // fflush catches a failed write of the size line, e.g. to a closed pipe, where SIGPIPE is
    // ignored and the write returns an error.
    return saved && std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

int RunMix(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed = ParseCommandArgs(context, "key mix", args, kMixOptions, kKeyHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (parsed->operands.size() != 1)
        return UsageError("key mix", "key mix takes one key file");
    // Refused before the options are read, so a partly used key gives exit 1 even with bad option
    // values.
    if (RefusePartlyUsedKey(context, parsed->operands[0]))
        return kExitFailed;
    Settings& s = context.settings;
    // Options go to a copy that is committed only when every option parses, so one bad value
    // leaves every setting unchanged.
    Settings changed = s;
    if (!TakeNumber(*parsed, "passes", kMaxSigned, changed.MixNumPass, exitCode) ||
        !TakeNumber(*parsed, "window", kMaxSigned, changed.MixWindowSize, exitCode) ||
        !TakeNumber(*parsed, "exchanges", kMaxSigned, changed.MixNumExchg, exitCode) ||
        !TakeNumber(*parsed, "seed", std::numeric_limits<std::uint32_t>::max(), changed.RndSeed, exitCode))
        return exitCode;
    s = changed;

    const std::string& keyPath = parsed->operands[0];
    ProgressLine progress(context.quiet);
    // The callback shows pass and window position and returns the interrupt flag so mixing can
    // stop.
    const RefineOutcome outcome = context.session().mixKey(keyPath, [&](const MixProgress& p) {
        progress.show("pass " + std::to_string(p.pass) + "/" + std::to_string(p.passes) + ": window at " +
                      std::to_string(p.windowStart) + " of " + std::to_string(p.fileSize) + " bytes (" +
                      Percent(static_cast<double>(p.windowStart), static_cast<double>(p.fileSize)) + ")");
        return InterruptRequested();
    });
    progress.finish();
    // The parameters and the advanced generator state are kept whether or not the mixing worked.
    const bool saved = SaveKeyState(context);
    return RefineExit(outcome, saved, keyPath);
}

int RunNormalize(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed = ParseCommandArgs(context, "key normalize", args, kNormalizeOptions, kKeyHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (parsed->operands.size() != 1)
        return UsageError("key normalize", "key normalize takes one key file");
    if (RefusePartlyUsedKey(context, parsed->operands[0]))
        return kExitFailed;
    Settings& s = context.settings;
    Settings changed = s;
    // The same copy-then-commit as in RunMix keeps a bad --seed from storing a good --window.
    if (!TakeNumber(*parsed, "window", kMaxSigned, changed.RepLimWindowSize, exitCode) ||
        !TakeNumber(*parsed, "seed", std::numeric_limits<std::uint32_t>::max(), changed.RndSeed, exitCode))
        return exitCode;
    s = changed;

    const std::string& keyPath = parsed->operands[0];
    ProgressLine progress(context.quiet);
    // The callback shows window size and block position and returns the interrupt flag.
    const RefineOutcome outcome = context.session().normalizeKey(keyPath, [&](const EliminationProgress& p) {
        progress.show("window " + std::to_string(p.windowSize) + ": block at " + std::to_string(p.blockStart) + " of " +
                      std::to_string(p.fileSize) + " bytes (" +
                      Percent(static_cast<double>(p.blockStart), static_cast<double>(p.fileSize)) + ")");
        return InterruptRequested();
    });
    progress.finish();
    // Saved even when normalizing failed or was interrupted.
    const bool saved = SaveKeyState(context);
    return RefineExit(outcome, saved, keyPath);
}

int RunStats(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed = ParseCommandArgs(context, "key stats", args, {}, kKeyHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (parsed->operands.size() != 1)
        return UsageError("key stats", "key stats takes one key file");
    const std::string& keyPath = parsed->operands[0];
    KeyStatistics data;
    KeyStatistics histogram;
    // Because of the ||, keyStatistics runs only for a file that passed this check; when it then
    // fails, reason is empty and the message names no cause.
    const std::string reason = UnreadableKeyReason(keyPath);
    if (!reason.empty() || !context.session().keyStatistics(keyPath, data, histogram)) {
        PrintError(WithReason("cannot read the key file '" + keyPath + "'", reason));
        return kExitFailed;
    }
    const std::optional<std::string> fingerprint = context.session().fingerprint(keyPath);
    const std::string text = FormatDataStatistics(data) + FormatHistogramStatistics(histogram) +
                             (fingerprint ? "Fingerprint: " + *fingerprint + "\n" : std::string());
    // Exit 1 when standard output cannot take the text.
    return WriteStandardOutput(text) ? kExitOk : kExitFailed;
}

} // namespace

int RunKeyCommand(CliContext& context, CommandArgs args)
{
    // A bare "key" lists the actions it accepts.
    if (args.empty())
        return UsageError("key", "key needs an action: create, extend, mix, normalize, stats, check, share or destroy");
    const std::string& action = args[0];
    const CommandArgs rest = args.subspan(1);
    // Help is answered before any action is matched, so "key --help" prints the usage of every
    // action.
    if (action == "--help" || action == "-h") {
        std::fputs(kKeyHelp, stdout);
        return kExitOk;
    }
    if (action == "create")
        return RunAssemble(context, false, rest);
    if (action == "extend")
        return RunAssemble(context, true, rest);
    if (action == "mix")
        return RunMix(context, rest);
    if (action == "normalize")
        return RunNormalize(context, rest);
    if (action == "stats")
        return RunStats(context, rest);
    if (action == "check")
        return RunKeyCheckCommand(context, rest);
    if (action == "share")
        return RunKeyShare(context, rest);
    if (action == "destroy")
        return RunKeyDestroy(context, rest);
    // An action that matches none of the names above is a usage error.
    return UsageError("key", "unknown key action '" + action + "'");
}

} // namespace qm
