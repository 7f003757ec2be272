#pragma once
// Finds spent pad (a long run of 0xFF bytes) in pad bytes handed over piece by piece.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qm {

// Looks at the next count pad bytes, which follow directly on the bytes seen before; carry holds
// the number of 0xFF bytes that ended those and is updated. Returns where a run of
// kSpentRunLength or more 0xFF bytes begins, relative to data (negative when it began in earlier
// pieces), or nothing.
std::optional<std::int64_t> FindSpentRun(const std::uint8_t* data, std::size_t count, std::int64_t& carry);

} // namespace qm
