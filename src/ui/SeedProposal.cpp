#include "ui/SeedProposal.h"

#include "engine/Random.h"

#include <chrono>

namespace qm {

std::uint32_t TickCount()
{
    // The monotonic clock counts from system start on Linux and never jumps with the wall clock.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::uint32_t ProposeSeed(std::uint32_t ticks, RandomParameters generator)
{
    RandomState state = ticks;
    return NextRandom(state, generator);
}

std::uint32_t ProposeSeedFromClock(RandomParameters generator)
{
    return ProposeSeed(TickCount(), generator);
}

} // namespace qm
