#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// True when both paths name the same existing file (also through "." / ".." or links),
// or are the same text. Used to refuse writing an output over its own input.
bool SameFile(const std::string& a, const std::string& b);

// True when path names the same existing file as one of paths.
bool IsAnyOfFiles(const std::string& path, const std::vector<std::string>& paths);

// What tells one file from every other: device and inode, and the file's birth time where the
// file system keeps one, so that an inode number freed and handed to a new file later names a
// different file. Links and other spellings of a path give the same identity.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t birthSeconds = 0;
    std::uint32_t birthNanoseconds = 0;
    bool hasBirth = false;
};

// The identity of the existing file at path (links followed); nothing when it cannot be seen.
std::optional<FileId> IdentifyFile(const std::string& path);

// True when a and b are one file. With a birth time known the device may differ: a removable
// disk can come back under another device number, and inode plus birth time still name the file.
bool SameFileId(const FileId& a, const FileId& b);

// Exactly the same recorded identity (device included).
bool operator==(const FileId& a, const FileId& b);

} // namespace qm
