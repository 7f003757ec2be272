#pragma once
// Seeds proposed from the clock by the "&..." buttons of the key generator's dialogs.

#include "engine/Random.h"

#include <cstdint>

namespace qm {

// Milliseconds since the system started, wrapping at 2^32.
std::uint32_t TickCount();

// The state set to ticks and advanced by one step of the generator with these parameters.
std::uint32_t ProposeSeed(std::uint32_t ticks, RandomParameters generator);

// ProposeSeed of the current tick count.
std::uint32_t ProposeSeedFromClock(RandomParameters generator);

} // namespace qm
