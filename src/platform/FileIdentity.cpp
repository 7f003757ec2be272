/*
 * Compares files by what stat and statx report rather than by how their paths are spelled: device
 * and inode, plus the birth time where the file system gives one. Equal text counts as the same
 * file without touching the disk, and a path that cannot be examined never matches another.
 */
#include "platform/FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace qm {

bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsAnyOfFiles(const std::string& path, const std::vector<std::string>& paths)
{
    for (const std::string& other : paths)
        if (path == other)
            return true;
    // Measured once: a batch asks this for every file's output, mostly of a name not yet taken.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    struct stat otherInfo {};
    for (const std::string& other : paths)
        if (::stat(other.c_str(), &otherInfo) == 0 && otherInfo.st_dev == info.st_dev &&
            otherInfo.st_ino == info.st_ino)
            return true;
    return false;
}

std::optional<FileId> IdentifyFile(const std::string& path)
{
    struct statx info {};
    // The birth time is requested but not required: stx_mask tells whether it came back, and only
    // a missing inode fails.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_INO))
        return std::nullopt;
    FileId id;
    id.device = ::makedev(info.stx_dev_major, info.stx_dev_minor);
    id.inode = info.stx_ino;
    if (info.stx_mask & STATX_BTIME) {
        id.hasBirth = true;
        id.birthSeconds = info.stx_btime.tv_sec;
        id.birthNanoseconds = info.stx_btime.tv_nsec;
    }
    return id;
}

namespace {

bool SameBirth(const FileId& a, const FileId& b)
{
    return a.hasBirth == b.hasBirth && a.birthSeconds == b.birthSeconds && a.birthNanoseconds == b.birthNanoseconds;
}

} // namespace

bool SameFileId(const FileId& a, const FileId& b)
{
    // Example: same inode and birth time but devices 8:1 and 8:17 with hasBirth true gives the
    // same file, while without a birth time the devices must match. SameBirth already rejects a
    // pair where only one side has a birth time.
    return a.inode == b.inode && SameBirth(a, b) && (a.device == b.device || a.hasBirth);
}

bool operator==(const FileId& a, const FileId& b)
{
    return a.device == b.device && a.inode == b.inode && SameBirth(a, b);
}

} // namespace qm
