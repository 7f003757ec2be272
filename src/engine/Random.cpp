#include "engine/Random.h"

namespace qm {

namespace {
RandomParameters g_parameters;
}

void SetRandomParameters(std::uint32_t multiplier, std::uint32_t addend)
{
    g_parameters.multiplier = multiplier;
    g_parameters.addend = addend;
}

RandomParameters GetRandomParameters()
{
    return g_parameters;
}

std::uint32_t NextRandom(RandomState& state)
{
    state = (state * g_parameters.multiplier + g_parameters.addend) & 0x7FFFFFFFu;
    return state;
}

std::int32_t RandomBelow(RandomState& state, std::int32_t n)
{
    const std::uint64_t s = NextRandom(state);
    const auto r = static_cast<std::int64_t>(
        (s * static_cast<std::uint64_t>(static_cast<std::int64_t>(n)) + 1073741823u) / 2147483647u);
    return r >= n ? 0 : static_cast<std::int32_t>(r);
}

} // namespace qm
