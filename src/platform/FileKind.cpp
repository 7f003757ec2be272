/*
 * Classifies a path by its mode bits without opening it. KindOf follows links with stat, while
 * SharingOf examines the name itself with lstat.
 */
#include "platform/FileKind.h"

#include <sys/stat.h>

namespace qm {

FileKind KindOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return FileKind::Missing;
    if (S_ISREG(info.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(info.st_mode))
        return FileKind::Directory;
    if (S_ISFIFO(info.st_mode))
        return FileKind::Fifo;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return FileKind::Device;
    if (S_ISSOCK(info.st_mode))
        return FileKind::Socket;
    return FileKind::Other;
}

SharedFile SharingOf(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return SharedFile::No;
    if (S_ISLNK(info.st_mode))
        return SharedFile::SymbolicLink;
    // A link count above 1 counts only for regular files, and a path that cannot be examined
    // reports No.
    return S_ISREG(info.st_mode) && info.st_nlink > 1 ? SharedFile::HardLinked : SharedFile::No;
}

} // namespace qm
