/*
 * Replaces a file's text by writing it to a new temporary file beside the target, syncing and
 * closing it, giving it the old file's permission bits, then renaming it over the target, so
 * readers see either the old text or the new. A symlink is first resolved so that its target is
 * replaced and the link stays.
 */
#include "app/IniFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/BinaryFile.h"
#include "platform/SafeOutput.h"

namespace qm {

namespace {

bool WriteAll(BinaryFile& file, std::string_view text)
{
    // Short-circuits: a short write skips the sync, and a failed sync skips the close, so true
    // means all three steps succeeded.
    return file.write(text.data(), text.size()) == text.size() && file.sync() && file.close();
}

} // namespace

bool WriteFileAtomically(const std::string& linkOrPath, std::string_view text)
{
    std::error_code error;
    std::string path = linkOrPath;
    // Renaming over the link itself would replace the link with a plain file.
    if (std::filesystem::is_symlink(linkOrPath, error)) {
        path = std::filesystem::weakly_canonical(linkOrPath, error).string();
        if (error)
            return false;
    }
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    // A read-only settings file stays as it is, as the profile functions leave it.
    if (replacing && ::access(path.c_str(), W_OK) != 0)
        return false;

    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The name joins the process id and the attempt, for example "a.ini.~1234-0"; a name that
        // already exists moves on to the next of 16.
        const std::string temporary = path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        BinaryFile file;
        errno = 0;
        if (!file.open(temporary, BinaryFile::Mode::CreateExclusive)) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        bool ok = WriteAll(file, text);
        if (ok && replacing)
            ok = ::chmod(temporary.c_str(), old.st_mode & 07777) == 0;
        if (ok)
            ok = std::rename(temporary.c_str(), path.c_str()) == 0;
        if (!ok) {
            file.close();
            std::remove(temporary.c_str());
            return false;
        }
        // The rename is durable only once the folder entry reaches the disk.
        SyncDirectory(DirectoryOf(path));
        return true;
    }
    return false;
}

} // namespace qm
