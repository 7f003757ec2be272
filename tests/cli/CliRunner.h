#pragma once
// Runs the built quillmark-cli in a folder, with given standard input, detached from any
// terminal (so a password can only come from a file), and collects what it printed.

#include <csignal>
#include <string>
#include <vector>

namespace qmtest {

struct CliResult {
    int exitCode = -1; // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

struct CliRun {
    std::vector<std::string> args;
    std::string input;
    // When set, this signal is sent once the program has printed something on standard output
    // (or, when interruptOnceNamed is given, once a file whose path begins with it exists: an
    // output's temporary carries the output's name first) or after interruptAfterMs
    // milliseconds, whichever comes first.
    int interruptSignal = 0;
    int interruptAfterMs = 300;
    std::string interruptOnceNamed{};
    // When set (and no interruptSignal), a program still running after this many milliseconds
    // is killed: a command that hangs then fails its test instead of stopping the suite.
    int killAfterMs = 0;
};

CliResult RunCli(const std::string& folder, const CliRun& run);

// One answer typed on the terminal once its prompt has appeared.
struct TypedLine {
    std::string prompt;
    std::string line;
};

// Runs the program on a new pseudo terminal of its own and types the answers; out receives
// everything the terminal showed (standard output and error alike).
CliResult RunCliOnTerminal(const std::string& folder, std::vector<std::string> args,
                           const std::vector<TypedLine>& typing);

inline CliResult RunCli(const std::string& folder, std::vector<std::string> args, std::string input = {})
{
    return RunCli(folder, CliRun{std::move(args), std::move(input)});
}

} // namespace qmtest
