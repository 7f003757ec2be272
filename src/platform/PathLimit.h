#pragma once
// The one limit on path lengths: key files, the settings file, temporary and output names.

#include <cstddef>

namespace qm {

// Paths are held within the classic limit of 260 characters with the terminator, so that a key
// history and the names made from it stay what the stored formats can hold.
inline constexpr std::size_t kMaxPath = 259;

} // namespace qm
