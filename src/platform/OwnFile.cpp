#include "platform/OwnFile.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// True when the only member of group gid, by primary or supplementary membership, is owner.
bool GroupIsOwnersAlone(gid_t gid, uid_t owner)
{
    const group* found = ::getgrgid(gid);
    if (!found)
        return false;
    const passwd* ownerEntry = ::getpwuid(owner);
    if (!ownerEntry)
        return false;
    const std::string ownerName = ownerEntry->pw_name;
    bool ownerIsMember = false;
    for (char* const* member = found->gr_mem; *member; ++member) {
        if (ownerName != *member)
            return false;
        ownerIsMember = true;
    }
    ::setpwent();
    bool otherMember = false;
    while (const passwd* entry = ::getpwent()) {
        if (entry->pw_gid != gid)
            continue;
        if (entry->pw_uid != owner) {
            otherMember = true;
            break;
        }
        ownerIsMember = true;
    }
    ::endpwent();
    // A group without members is one for programs, not a user's own.
    return ownerIsMember && !otherMember;
}

} // namespace

FileTrust CheckOwnFile(const std::string& path)
{
    struct stat info {};
    // A link planted by someone else decides what is read, whatever it points to.
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && info.st_uid != ::geteuid())
        return FileTrust::OtherOwner;
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? FileTrust::Missing : FileTrust::Unknown;
    if (info.st_uid != ::geteuid())
        return FileTrust::OtherOwner;
    if (info.st_mode & S_IWOTH)
        return FileTrust::WritableByOthers;
    if ((info.st_mode & S_IWGRP) && !GroupIsOwnersAlone(info.st_gid, info.st_uid))
        return FileTrust::WritableByOthers;
    return FileTrust::Own;
}

} // namespace qm
