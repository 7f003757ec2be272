#pragma once
// Whether a file can be trusted as this user's own: a settings file chooses the key and where
// plaintext is written, so one planted by someone else, or one that others can change, must not
// be read.

#include <string>

namespace qm {

enum class FileTrust {
    Missing,          // no such file: nothing to trust or distrust
    Own,              // owned by this user and writable by no one else
    OtherOwner,       // owned by another user, or reached through another user's link
    WritableByOthers, // writable by its group or by everyone
    Unknown,          // the file's status could not be read
};

// A group-writable file is still taken as the owner's alone when its group has no member but
// the owner (a user's private group), the rule ssh applies to its own files.
FileTrust CheckOwnFile(const std::string& path);

} // namespace qm
