// generator-test: whether the generator, with the multiplier and addend of the settings, reaches
// every value below 2^24.

#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/ProgressLine.h"
#include "keygen/GeneratorTest.h"

namespace qm {

namespace {

constexpr char kGeneratorTestHelp[] =
    "Usage: quillmark-cli generator-test\n"
    "\n"
    "Draws from the pseudo-random generator (RndMul and RndAdd of the settings), starting at 0,\n"
    "until every value below 2^24 has been drawn, and prints the last report. A generator that\n"
    "never reaches every value runs until interrupted with Ctrl-C (exit status 1).\n";

} // namespace

// Returns 0 only when the test ran to its end without an interrupt, the last report was written,
// and memory sufficed; every other outcome is exit 1.
int RunGeneratorTestCommand(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    // An empty result means parsing already ended the command (help or a usage error), and
    // exitCode then holds the status to return.
    const auto parsed = ParseCommandArgs(context, "generator-test", args, {}, kGeneratorTestHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (!parsed->operands.empty())
        return UsageError("generator-test", "generator-test takes no arguments");

    // Draws start from state 0, the starting point the help text gives.
    RandomState state = 0;
    ProgressLine progress(context.quiet);
    std::optional<GeneratorTestProgress> last;
    const bool ran = RunGeneratorTest(state, GeneratorParameters(context.session().settings()),
                                      [&](const GeneratorTestProgress& report) {
                                          // Each report overwrites the previous one, so the final
                                          // report can be printed again on its own line once the
                                          // progress line is finished.
                                          last = report;
                                          progress.show(FormatGeneratorTestProgress(report));
                                          // Returning true asks the test to stop; Ctrl-C is the
                                          // only way out for a generator that never covers every
                                          // value below 2^24.
                                          return InterruptRequested();
                                      });
    progress.finish();
    if (!ran) {
        PrintError("not enough memory for the generator test");
        return kExitFailed;
    }
    // The last report is printed even after an interrupt, so the coverage reached is still shown;
    // a failed write to standard output gives exit 1.
    if (last && !WriteStandardOutput(FormatGeneratorTestProgress(*last) + "\n"))
        return kExitFailed;
    // An interrupt fails the run even though its report was printed above.
    if (InterruptRequested()) {
        PrintError("interrupted before every value below 2^24 was drawn");
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace qm
