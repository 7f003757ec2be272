/*
 * Creates uniquely numbered empty temporary files. MakeTempName walks a fixed list of candidate
 * directories, and createIn tries numbered names in one directory, creating each exclusively until
 * one is made. One process-wide atomic counter supplies the numbers, so no two calls in the
 * process, on any thread and in any directory, try the same number. A directory is given up when a
 * name grows past kMaxPath, when creation fails for a name that does not exist, or after
 * kAttemptsPerDirectory taken names.
 */
#include "platform/TempName.h"

#include "platform/BinaryFile.h"
#include "platform/PathLimit.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

// Names tried per directory before it counts as unusable, so a full directory cannot hang us.
constexpr int kAttemptsPerDirectory = 10000;

// Counter behind every number tried; it only grows, so each attempt, in any directory, gets a new
// number.
std::atomic<std::uint64_t> g_runningCount{0};

// stat follows symbolic links, so a link to a directory counts as one. An empty path, as from an
// unset variable, is rejected before the call.
bool isDirectory(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An unset variable gives the empty string, which isDirectory then rejects, so the candidate is
// skipped.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// When getcwd fails (a path longer than the 4096-byte buffer, or a removed directory), the
// relative "." stands in for it.
std::string currentDirectory()
{
    std::vector<char> buffer(4096);
    return ::getcwd(buffer.data(), buffer.size()) ? buffer.data() : ".";
}

// lstat does not follow a link, so a symbolic link, even one pointing nowhere, counts as a taken
// name.
bool exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::optional<std::string> createIn(const std::string& directory, std::string_view prefix)
{
    // directory is never empty here, because isDirectory rejected the empty path, so back() has a
    // character to read.
    std::string base = directory;
    // A separator is added only when missing, so the root "/" gives "/" plus the prefix rather
    // than "//".
    if (base.back() != '/')
        base += '/';
    base += prefix;
    for (int attempt = 0; attempt < kAttemptsPerDirectory; ++attempt) {
        // Pre-increment, so the first number is 1. With directory "/tmp" and prefix "x-" the first
        // name is "/tmp/x-1".
        const std::string path = base + std::to_string(++g_runningCount);
        if (path.size() > kMaxPath)
            return std::nullopt; // later numbers are no shorter
        BinaryFile file;
        // Exclusive creation fails when the name already exists, so a name another process holds
        // is never reused.
        if (file.open(path, BinaryFile::Mode::CreateExclusive))
            return path;
        // Creation failed. If the name exists, it was taken and the next number is tried. If it
        // does not exist, the directory itself refused.
        if (!exists(path))
            return std::nullopt; // not taken, so the directory itself refuses new files
    }
    // After kAttemptsPerDirectory taken names this directory counts as unusable and the next
    // candidate is tried.
    return std::nullopt;
}

} // namespace

std::optional<std::string> MakeTempName(std::string_view prefix)
{
    // The order is fixed: TMP before TMPDIR, then the root, then the current directory as the last
    // resort.
    const std::string candidates[] = {environment("TMP"), environment("TMPDIR"), "/", currentDirectory()};
    for (const std::string& directory : candidates) {
        if (!isDirectory(directory))
            continue;
        if (auto path = createIn(directory, prefix))
            return path;
    }
    return std::nullopt;
}

} // namespace qm
