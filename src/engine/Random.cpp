/*
 * Steps a 31-bit linear congruential state and scales its draws to a range.
 */
#include "engine/Random.h"

namespace qm {

std::uint32_t NextRandom(RandomState& state, RandomParameters parameters)
{
    state = (state * parameters.multiplier + parameters.addend) & 0x7FFFFFFFu;
    return state;
}

std::int32_t RandomBelow(RandomState& state, std::int32_t n, RandomParameters parameters)
{
    const std::uint64_t s = NextRandom(state, parameters);
    // The product is taken in 64 bits, and half of 2^31 - 1 is added to round: s = 2^30, n = 10
    // gives 5.
    const auto r = static_cast<std::int64_t>(
        (s * static_cast<std::uint64_t>(static_cast<std::int64_t>(n)) + 1073741823u) / 2147483647u);
    return r >= n ? 0 : static_cast<std::int32_t>(r);
}

} // namespace qm
