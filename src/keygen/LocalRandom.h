#pragma once
// The generator step of engine/Random.h with the multiplier and addend held in the object, for
// loops that draw millions of times. It gives exactly NextRandom's and RandomBelow's results with
// the same parameters.

#include "engine/Random.h"

#include <cstddef>
#include <cstdint>

namespace qm {

class LocalRandom {
public:
    explicit LocalRandom(RandomParameters p)
    {
        m_multiplier = p.multiplier;
        m_addend = p.addend;
        // Four steps modulo 2^31: s * m^4 + a * (m^3 + m^2 + m + 1).
        const std::uint32_t m = m_multiplier;
        m_multiplier4 = m * m * m * m;
        m_addend4 = m_addend * (m * m * m + m * m + m + 1);
    }

    RandomParameters parameters() const { return {m_multiplier, m_addend}; }

    std::uint32_t next(RandomState& state) const
    {
        state = (state * m_multiplier + m_addend) & 0x7FFFFFFFu;
        return state;
    }

    // The state four steps on: lets four interleaved sequences replace one long chain of
    // dependent multiplications.
    std::uint32_t fourStepsOn(std::uint32_t state) const { return (state * m_multiplier4 + m_addend4) & 0x7FFFFFFFu; }

    // The next count states after from, in order, as count calls of next would leave them; four
    // interleaved chains instead of one long one. count is a multiple of 4.
    void fillStates(RandomState from, RandomState* states, std::size_t count) const
    {
        for (std::size_t j = 0; j < 4; ++j)
            states[j] = next(from);
        for (std::size_t j = 4; j < count; ++j)
            states[j] = fourStepsOn(states[j - 4]);
    }

    // 0 .. n - 1 for n >= 1, rounded to nearest; a result of n wraps to 0.
    std::int32_t below(RandomState& state, std::int32_t n) const { return scale(next(state), n); }

    // What below gives for the new state s.
    static std::int32_t scale(std::uint32_t s, std::int32_t n)
    {
        const std::uint64_t r = (std::uint64_t{s} * static_cast<std::uint64_t>(n) + 1073741823u) / 2147483647u;
        return r >= static_cast<std::uint64_t>(n) ? 0 : static_cast<std::int32_t>(r);
    }

private:
    std::uint32_t m_multiplier = 0;
    std::uint32_t m_addend = 0;
    std::uint32_t m_multiplier4 = 0;
    std::uint32_t m_addend4 = 0;
};

} // namespace qm
