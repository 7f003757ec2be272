/*
 * Gives the commands their shared output and argument handling. Error and plain lines pass through
 * PrintableText, and usage errors add a --help hint and exit code 2. ParseCommandArgs adds --quiet
 * and --verbose to each command's options and stores them in the context. The key helpers go
 * through the context's session, which opens on first use.
 */
#include "cli/CliContext.h"
#include "cli/KeyChecks.h"

#include "platform/PrintableText.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace qm {

void PrintError(std::string_view message)
{
    const std::string shown = PrintableText(message);
    std::fprintf(stderr, "%s: %s\n", kCliName, shown.c_str());
}

void PrintLine(std::string_view text)
{
    const std::string shown = PrintableText(text);
    std::printf("%s\n", shown.c_str());
}

int UsageError(std::string_view command, std::string_view message)
{
    PrintError(message);
    if (command.empty())
        std::fprintf(stderr, "Try '%s --help'.\n", kCliName);
    else
        std::fprintf(stderr, "Try '%s %.*s --help'.\n", kCliName, static_cast<int>(command.size()), command.data());
    return kExitUsage;
}

std::optional<ParsedArgs> ParseCommandArgs(CliContext& context, std::string_view command,
                                           std::span<const std::string> args, std::span<const OptionSpec> options,
                                           std::string_view help, int& exitCode)
{
    // The command's own table is copied so that the two common flags can be appended without
    // changing it.
    std::vector<OptionSpec> all(options.begin(), options.end());
    all.push_back({"quiet", false});
    all.push_back({"verbose", false});
    std::string error;
    auto parsed = ParseArgs(args, all, error);
    if (!parsed) {
        exitCode = UsageError(command, error);
        return std::nullopt;
    }
    // Help is checked only after a successful parse, so "--help --bogus" is still a usage error;
    // the help text is written as it stands, unescaped.
    if (parsed->has("help")) {
        std::fwrite(help.data(), 1, help.size(), stdout);
        exitCode = kExitOk;
        return std::nullopt;
    }
    if (parsed->has("quiet"))
        context.quiet = true;
    if (parsed->has("verbose"))
        context.verbose = true;
    return parsed;
}

bool SaveKeyState(CliContext& context)
{
    if (context.session().save())
        return true;
    ReportSettingsNotSaved(context.settingsPath);
    return false;
}

bool HaveCurrentKey(CliContext& context)
{
    // Entry 0 of the key history is the current key; an empty path there counts as no key.
    if (context.settings.keyCount <= 0 || context.settings.keys[0].path.empty()) {
        PrintError("no key file chosen yet; choose one with 'use-key PADFILE'");
        return false;
    }
    context.session().measureCurrentKey();
    return true;
}

bool WriteStandardOutput(std::string_view bytes)
{
    // Past the stdio buffer, which would keep a copy of decrypted text until the program ends.
    bool written = std::fflush(stdout) == 0;
    while (written && !bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes, or any error other than EINTR, ends the loop as a failure; a partial
        // write drops the written prefix and retries with the rest.
        written = n > 0;
        if (written)
            bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (!written) {
        PrintError("cannot write to standard output");
        return false;
    }
    return true;
}

} // namespace qm
