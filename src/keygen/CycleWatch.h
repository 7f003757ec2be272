#pragma once
// Brent's cycle detection over generator states: a state seen again means the generator runs in a
// cycle. Degenerate parameters do that quickly (a multiplier of 1 and an addend of 0 keep the state
// fixed); a search for a draw that has tried every state of the cycle can then never succeed.

#include "engine/Random.h"

#include <cstdint>

namespace qm {

class CycleWatch {
public:
    explicit CycleWatch(RandomState start) : m_saved(start) {}

    // Feed the states one after the other (or every k-th, for a search that tests k at a time).
    bool repeats(RandomState state)
    {
        if (state == m_saved)
            return true;
        if (++m_steps == m_power) {
            m_saved = state;
            m_power *= 2;
            m_steps = 0;
        }
        return false;
    }

private:
    RandomState m_saved;
    std::uint64_t m_power = 1;
    std::uint64_t m_steps = 0;
};

} // namespace qm
