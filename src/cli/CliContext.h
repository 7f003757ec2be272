#pragma once
// What every command works with: the settings file shared with the desktop program, the output
// switches, and the exit codes and error lines of the command line.

#include "app/Settings.h"
#include "cli/CliArgs.h"
#include "ops/KeySession.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

inline constexpr char kCliName[] = "quillmark-cli";
// The desktop program's name: both programs form the same settings file name from it.
inline constexpr char kProfileProgramName[] = "quillmark";

struct CliContext {
    CliContext() = default;
    // Its session refers to these very settings.
    CliContext(const CliContext&) = delete;
    CliContext& operator=(const CliContext&) = delete;

    std::string settingsPath;
    Settings settings;
    bool quiet = false;
    bool verbose = false; // also say what went well: files written, data verified unchanged

    // The session the command works in: these settings, their file, the pad ledger. Opened at the
    // first call, once settingsPath is known; the same one for the rest of the run.
    KeySession& session()
    {
        if (!m_session)
            m_session.emplace(settings, settingsPath);
        return *m_session;
    }

private:
    std::optional<KeySession> m_session;
};

// "quillmark-cli: message" on standard error, control characters escaped (PrintableText): a
// file name in it may come from someone else.
void PrintError(std::string_view message);
// One line on standard output, control characters escaped; for names and labels, never for data.
void PrintLine(std::string_view text);
// A usage error of command (empty for the program itself): the message, a hint to --help, and
// the exit code 2.
int UsageError(std::string_view command, std::string_view message);

// Parses a command's arguments; every command also takes --help, --quiet and --verbose. On a usage error
// it prints the error and sets exitCode to 2; on --help it prints help and sets exitCode to 0.
// Nothing is returned in both cases.
std::optional<ParsedArgs> ParseCommandArgs(CliContext& context, std::string_view command,
                                           std::span<const std::string> args, std::span<const OptionSpec> options,
                                           std::string_view help, int& exitCode);

// Writes the settings and key history at once; tells the user and returns false when that fails.
bool SaveKeyState(CliContext& context);

// The current key (entry 0 of the history), measured; false with a message when there is none.
bool HaveCurrentKey(CliContext& context);

// Writes bytes to standard output and flushes; false with a message when that fails.
bool WriteStandardOutput(std::string_view bytes);

} // namespace qm
