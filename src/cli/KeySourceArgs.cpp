/*
 * Turns each key source word from the command line into entries of a KeySourceList, in the order
 * given, for key assembly. ParseKeySources picks a handler by the prefix file:, rnd or sys, and
 * stops at the first word that does not give Ok; entries and settings changed by earlier words
 * stay. Random and system sources write their seed and count back into Settings and set
 * changedSettings. File sources only read the file mask and the subfolder choice from Settings.
 * Every error is printed here, so callers act on the SourceParse value alone.
 */
#include "cli/KeySourceArgs.h"

#include "cli/CliArgs.h"
#include "cli/CliContext.h"
#include "cli/KeyChecks.h"
#include "files/CollectFiles.h"
#include "keygen/AssembleKey.h"
#include "keygen/KeySource.h"

#include <limits>

namespace qm {

namespace {

constexpr char kCommand[] = "key";
// 2^31 - 1. A count that parses as 32-bit but exceeds this is refused: "rnd:7:3000000000" gives a
// usage error.
constexpr auto kMaxCount = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());

// The path of a file source: its files as list entries, as dropping it on the source list gives.
SourceParse AddFileSource(const std::string& path, const std::string& keyPath, const Settings& settings,
                          KeySourceList& sources)
{
    // "file:" with nothing after it.
    if (path.empty()) {
        UsageError(kCommand, "a file source needs a path: file:PATH");
        return SourceParse::UsageError;
    }
    // Only a plain file is tested for readability; a folder goes straight to collection.
    const bool folder = IsDirectory(path);
    const std::string reason = folder ? std::string() : UnreadableReason(path);
    if (!reason.empty()) {
        PrintError("cannot read the source '" + path + "': " + reason);
        return SourceParse::Failed;
    }
    // Devices and pipes are refused here, before any collection, for the reason the message gives.
    if (!folder && !IsRegularFileSource(path)) {
        PrintError("the source '" + path +
                   "' is not a regular file: a device or a pipe has no bytes of its own "
                   "to copy; for system random bytes use sys:COUNT");
        return SourceParse::Failed;
    }
    FileCollectionOptions options{settings.DragDropFileMask, settings.IncludeSubDirs};
    std::vector<std::string> found;
    // Finding no matching file is only a warning; the source then adds no entries and parsing goes
    // on.
    if (CollectFiles(false, found, std::string(kFileSourcePrefix), path, options, nullptr) == 0)
        PrintError("warning: the folder '" + path + "' holds no files matching '" + options.mask + "'");
    // Only a folder's list drops the key file, so a key made inside a source folder is not read as
    // its own source.
    if (IsDirectory(path))
        DropKeyFile(found, keyPath);
    for (const std::string& entry : found)
        sources.entries.emplace_back(CutAnnotation(entry));
    return SourceParse::Ok;
}

// "rnd", "rnd:SEED" or "rnd:SEED:COUNT"; the run's numbers become RndSeed and RndNum, as the
// desktop program's dialog for a run stores them.
SourceParse AddRandomSource(std::string_view sourceText, Settings& settings, KeySourceList& sources)
{
    std::string_view seedText;
    std::string_view countText;
    if (!sourceText.empty()) {
        // Splits at the first colon. "5:100" gives seed 5 and count 100, "5" keeps RndNum, and
        // ":100" keeps RndSeed. Plain "rnd" arrives empty, so it keeps both.
        const auto colon = sourceText.find(':');
        seedText = sourceText.substr(0, colon);
        if (colon != std::string_view::npos)
            countText = sourceText.substr(colon + 1);
    }
    const auto seed = seedText.empty() ? std::optional(settings.RndSeed) : ParseUnsigned32(seedText);
    const auto count = countText.empty() ? std::optional(settings.RndNum) : ParseUnsigned32(countText);
    if (!seed || !count || *count > kMaxCount) {
        UsageError(kCommand,
                   "a pseudo-random source is rnd:SEED:COUNT with a seed below 2^32 and a count below "
                   "2^31, not 'rnd:" +
                       std::string(sourceText) + "'");
        return SourceParse::UsageError;
    }
    // Stored back, so the next run without numbers repeats this seed and count.
    settings.RndSeed = *seed;
    settings.RndNum = *count;
    sources.changedSettings = true;
    sources.entries.emplace_back(CutAnnotation(FormatRandomSource(*seed, *count)));
    return SourceParse::Ok;
}

// "sys" or "sys:COUNT"; the count becomes RndNum, as the desktop program's dialog stores it.
SourceParse AddSystemSource(std::string_view countText, Settings& settings, KeySourceList& sources)
{
    // "sys" and "sys:" both arrive with an empty count and take RndNum.
    const auto count = countText.empty() ? std::optional(settings.RndNum) : ParseUnsigned32(countText);
    if (!count || *count > kMaxCount) {
        UsageError(kCommand, "a system random source is sys:COUNT with a count below 2^31, not 'sys:" +
                                 std::string(countText) + "'");
        return SourceParse::UsageError;
    }
    settings.RndNum = *count;
    sources.changedSettings = true;
    sources.entries.emplace_back(CutAnnotation(FormatSystemSource(*count)));
    return SourceParse::Ok;
}

} // namespace

// Leaves changedSettings untouched, since RndNum is only read.
void AddDefaultSystemSource(const Settings& settings, KeySourceList& sources)
{
    sources.entries.emplace_back(CutAnnotation(FormatSystemSource(settings.RndNum)));
}

SourceParse ParseKeySources(std::span<const std::string> args, const std::string& keyPath, Settings& settings,
                            KeySourceList& sources)
{
    for (const std::string& arg : args) {
        SourceParse result = SourceParse::Ok;
        // substr(5) drops "file:". The empty rest of "file:" is refused inside AddFileSource.
        if (arg.starts_with("file:"))
            result = AddFileSource(arg.substr(5), keyPath, settings, sources);
        else if (arg == "rnd")
            result = AddRandomSource({}, settings, sources);
        else if (arg.starts_with("rnd:"))
            result = AddRandomSource(std::string_view(arg).substr(4), settings, sources);
        else if (arg == "sys" || arg.starts_with("sys:"))
            result =
                AddSystemSource(arg == "sys" ? std::string_view() : std::string_view(arg).substr(4), settings, sources);
        else {
            UsageError(kCommand, "unknown key source '" + arg + "'; use sys:COUNT, file:PATH or rnd:SEED:COUNT");
            result = SourceParse::UsageError;
        }
        // The first failure ends parsing, and its kind is passed on unchanged.
        if (result != SourceParse::Ok)
            return result;
    }
    return SourceParse::Ok;
}

} // namespace qm
