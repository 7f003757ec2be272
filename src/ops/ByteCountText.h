#pragma once
// Byte counts as the key box, the key generator and the batch note show them.

#include <cstdint>
#include <string>

namespace qm {

// "1023", " 1.0 KB", "1024.0 KB", " 1.0 MB" ...; 64-bit so that keys of 2 GiB and more show
// their size rather than a negative number.
std::string FormatByteCount(std::int64_t n);

} // namespace qm
