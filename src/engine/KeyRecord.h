#pragma once
// One key (pad) file known to the program, as kept in the key history.

#include "platform/PathLimit.h"

#include <cstdint>
#include <string>

namespace qm {

struct KeyRecord {
    std::int32_t writable = 0;  // 1 when the file opened for update at the last measurement
    std::uint32_t consumed = 0; // pad position reached; stored in the settings file
    std::uint32_t size = 0;     // file size at the last measurement (not stored)
    std::string path;           // full path of the key file; stored in the settings file
};

// True when the key has fewer than needed unconsumed bytes (a shrunken file has a negative
// count, so any positive need is short).
inline bool KeyIsShort(std::int64_t needed, const KeyRecord& key)
{
    const std::int64_t unconsumed = std::int64_t{key.size} - std::int64_t{key.consumed};
    return needed > unconsumed;
}

} // namespace qm
