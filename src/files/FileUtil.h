#pragma once
// Small file utilities shared by the commands, the file collection and the key history.

#include <cstdint>
#include <string>

namespace qm {

// The file's length in bytes, or 0 when it cannot be opened for reading. When writable is given it
// receives 1 if the file can also be opened for update, else 0.
std::int64_t FileSize(const std::string& path, std::int32_t* writable = nullptr);

// Removes the file, first overwriting it once with 0x55 when asked. True when it was removed and,
// if asked, overwritten in full.
bool SecureDelete(const std::string& path, bool overwrite);

} // namespace qm
