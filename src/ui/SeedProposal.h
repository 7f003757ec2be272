#pragma once
// Seeds proposed from the clock by the "&..." buttons of the key generator's dialogs.

#include <cstdint>

namespace qm {

// Milliseconds since the system started, wrapping at 2^32.
std::uint32_t TickCount();

// The state set to ticks and advanced by one generator step.
std::uint32_t ProposeSeed(std::uint32_t ticks);

// ProposeSeed of the current tick count.
std::uint32_t ProposeSeedFromClock();

} // namespace qm
