// key check: grades a key file's bytes (by default its unused part) and prints the figures.

#include "cli/CliContext.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/KeyChecks.h"
#include "cli/ProgressLine.h"
#include "keygen/KeyCheck.h"
#include "keygen/KeyCheckText.h"

namespace qm {

namespace {

constexpr char kCheckHelp[] =
    "Usage: quillmark-cli key check PADFILE [--from N]\n"
    "\n"
    "Judges the key file's bytes and grades each test good, suspect or bad: entropy, chi-square,\n"
    "arithmetic mean, Monte Carlo pi and serial correlation (as the program ent computes them),\n"
    "the FIPS 140-2 tests on every 20 000-bit block, repeated 32-byte blocks, bytes that continue\n"
    "a run of this program's pseudo-random generator (rnd:), and runs of 0xFF (spent pad).\n"
    "Statistics can show that a key is bad, but never prove that it is secret.\n"
    "\n"
    "  --from N   check from byte N on; without it, a key in the key history is checked from\n"
    "             its first unused byte (as the key history or the record of pad positions\n"
    "             holds it), any other file from its start\n"
    "\n"
    "Exit status: 0 good, 1 suspect or bad (or too short for every test), 2 wrong usage.\n";

// --from is the only option, and it takes a value.
constexpr OptionSpec kCheckOptions[] = {{"from", true}};

} // namespace

// Exit statuses follow the help text: 0 for an overall Good grade, 1 for an unreadable file, an
// interrupt or any other grade, and 2 for wrong usage.
int RunKeyCheckCommand(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed = ParseCommandArgs(context, "key check", args, kCheckOptions, kCheckHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (parsed->operands.size() != 1)
        return UsageError("key check", "key check takes one key file");
    const std::string& keyPath = parsed->operands[0];
    // Refused before anything opens it: a pipe or device would hang the check.
    const std::string reason = UnreadableKeyReason(keyPath);
    // A missing, unreadable or non-regular file stops here with exit 1, before any byte is graded.
    if (!reason.empty()) {
        PrintError(WithReason("cannot read the key file '" + keyPath + "'", reason));
        return kExitFailed;
    }
    std::optional<std::int64_t> from;
    if (const auto text = parsed->value("from")) {
        // Offsets are limited to what ParseUnsigned32 accepts; any other text is a usage error.
        const auto number = ParseUnsigned32(*text);
        if (!number)
            return UsageError("key check", "--from takes a byte offset, not '" + *text + "'");
        // When from stays unset, the session chooses the start: the first unused byte for a key in
        // the key history, otherwise byte 0.
        from = *number;
    }
    KeyCheckResult result;
    ProgressLine progress(context.quiet);
    // The callback shows done and total bytes, and it returns the interrupt flag to ask gradeKey
    // to stop; a stop shows up as result.stopped, not as a false return.
    const bool checked = context.session().gradeKey(keyPath, from, result, [&](const KeyCheckProgress& p) {
        progress.show("checked " + std::to_string(p.done) + " of " + std::to_string(p.total) + " bytes (" +
                      Percent(static_cast<double>(p.done), static_cast<double>(p.total)) + ")");
        return InterruptRequested();
    });
    progress.finish();
    if (!checked) {
        // reason was empty at the check above, so this message names no cause.
        PrintError(WithReason("cannot read the key file '" + keyPath + "'", reason));
        return kExitFailed;
    }
    if (result.stopped) {
        PrintError("interrupted; the key file was not judged");
        return kExitFailed;
    }
    // The fingerprint line is added only when the session can give one.
    const std::optional<std::string> fingerprint = context.session().fingerprint(keyPath);
    if (!WriteStandardOutput(FormatKeyCheck(result, EnglishKeyCheckWords()) +
                             (fingerprint ? "Fingerprint: " + *fingerprint + "\n" : std::string())))
        return kExitFailed;
    // Any overall grade other than Good, such as suspect or bad, gives exit 1.
    return result.overall == Grade::Good ? kExitOk : kExitFailed;
}

} // namespace qm
