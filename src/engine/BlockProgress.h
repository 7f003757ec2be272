#pragma once
// The per-block progress function of the long file operations (encryption, conversion).

#include <cstdint>
#include <functional>

namespace qm {

// Called after every block with the bytes done and the total the operation works through.
// Returning true asks to stop: the operation ends at once, removes the output it was writing (a
// partial output must not pass for a result) and returns false.
using BlockProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

} // namespace qm
