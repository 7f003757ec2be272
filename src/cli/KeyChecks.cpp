/*
 * Builds the command line's failure messages about key and settings files, and looks up their
 * causes with stat and access. Each reason function returns an empty string when it finds no
 * cause, so WithReason can join a message and a reason whether or not a cause exists.
 * UnreadableKeyReason and KeyFailureReason build on UnreadableReason, and UpdateFailure-style
 * callers try reading before writing. RefuseShortKey and both ReportLedgerFailure overloads print
 * straight to the error output.
 */
#include "cli/KeyChecks.h"

#include "cli/CliContext.h"
#include "cli/TerminalBatchUi.h"
#include "ops/LedgerMessages.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

bool RefuseShortKey(std::int64_t needed, const KeyRecord& key, std::string_view what)
{
    if (!KeyIsShort(needed, key))
        return false;
    // Clamped at 0 when consumed exceeds size: with size 100 and consumed 120, the message says "0
    // left" instead of -20.
    const std::int64_t left = static_cast<std::int64_t>(key.size) - static_cast<std::int64_t>(key.consumed);
    PrintError("not enough unused key to encrypt " + std::string(what) + ": " + std::to_string(needed) +
               " bytes needed, " + std::to_string(left < 0 ? 0 : left) + " left in '" + key.path +
               "'; extend it with 'key extend' or make a new key with 'key create'");
    return true;
}

void ReportLedgerFailure(const Message& message)
{
    std::string text = EnglishText(message);
    // Only an unsaved key position gets a cause appended, taken from the writability of the path
    // in message.argument; WithReason("", r) yields ": r" for that.
    if (message.id == Str::KeyPositionNotSaved)
        text += WithReason("", UnwritableReason(message.argument));
    PrintError(text);
}

void ReportSettingsNotSaved(const std::string& settingsPath)
{
    PrintError(WithReason(EnglishText(Str::SettingsNotSaved, settingsPath), UnwritableReason(settingsPath)));
}

void ReportLedgerFailure(const ReserveResult& result)
{
    ReportLedgerFailure(ReserveFailureMessage(result));
}

std::string UnreadableReason(const std::string& path)
{
    struct stat info {};
    // A failed stat reports errno's text, e.g. "No such file or directory" for a missing path.
    if (::stat(path.c_str(), &info) != 0)
        return std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "it is a folder";
    // access checks read permission for the real user and group ids, so its errno text becomes the
    // reason.
    if (::access(path.c_str(), R_OK) != 0)
        return std::strerror(errno);
    return {};
}

std::string UnreadableKeyReason(const std::string& path)
{
    const std::string reason = UnreadableReason(path);
    if (!reason.empty())
        return reason;
    // A pipe or device would block the reader, or never end.
    struct stat info {};
    // Only regular files pass; a FIFO, socket or device gets the reason "it is not a regular
    // file".
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) ? "it is not a regular file" : std::string();
}

std::string UnwritableReason(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return "it is a folder";
        return ::access(path.c_str(), W_OK) == 0 ? std::string() : std::strerror(errno);
    }
    // Any stat failure other than a missing file is reported as it stands.
    if (errno != ENOENT)
        return std::strerror(errno);
    // A missing file can be created when its folder grants write and search permission; a bare
    // name such as "k.pad" has an empty parent, so "." is checked.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0 ? std::string() : std::strerror(errno);
}

std::string WithReason(std::string message, const std::string& reason)
{
    // An empty reason returns the message unchanged: ("cannot read 'k'", "") stays "cannot read
    // 'k'".
    if (!reason.empty())
        message += ": " + reason;
    return message;
}

std::string KeyFailureReason(const KeyRecord& key)
{
    const std::string reason = UnreadableReason(key.path);
    if (!reason.empty())
        return "cannot read the key file '" + key.path + "': " + reason;
    // A readable file that still failed gets a message with no cause.
    return "cannot use the key file '" + key.path + "'";
}

} // namespace qm
