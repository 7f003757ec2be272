#pragma once
// Small file utilities shared by the commands, the file collection and the key history.

#include <cstdint>
#include <string>

namespace qm {

// The file's length in bytes, or 0 when it cannot be opened for reading. When writable is given it
// receives 1 if the file can also be opened for update, else 0.
std::int64_t FileSize(const std::string& path, std::int32_t* writable = nullptr);

// Removes the file, first overwriting it once with 0x55 when asked. True when it was removed and,
// if asked, overwritten in full. Overwriting is refused (false, the file kept) for a symbolic link
// and for a file with other hard links. Overwriting in place reaches the data only where the file
// system writes in place: not old copies on SSDs (wear levelling), copy-on-write file systems
// (btrfs, ZFS), snapshots or backups.
bool SecureDelete(const std::string& path, bool overwrite);

} // namespace qm
