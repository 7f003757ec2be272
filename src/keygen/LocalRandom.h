#pragma once
// The generator step of engine/Random.h with the multiplier and addend held in the object, for
// loops that draw millions of times. It gives exactly NextRandom's and RandomBelow's results while
// the process-wide parameters stay unchanged, so a loop reloads them whenever other code may have
// run (after each progress report).

#include "engine/Random.h"

#include <cstdint>

namespace qm {

class LocalRandom {
public:
    LocalRandom() { reload(); }

    void reload()
    {
        const RandomParameters p = GetRandomParameters();
        m_multiplier = p.multiplier;
        m_addend = p.addend;
    }

    std::uint32_t multiplier() const { return m_multiplier; }
    std::uint32_t addend() const { return m_addend; }

    std::uint32_t next(RandomState& state) const
    {
        state = (state * m_multiplier + m_addend) & 0x7FFFFFFFu;
        return state;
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
};

} // namespace qm
