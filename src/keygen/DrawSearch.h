#pragma once
// Finding the generator's next byte draw (RandomBelow(state, 256)) whose value is one of a few
// wanted values. Each byte value comes from one cyclic range of states, so a draw is wanted when
// its state lies in one of the ranges: 32 draws are computed and tested at once, instead of waiting
// on one multiplication after the other. Once a window of 255 recent bytes leaves a single value
// free, a replacement takes about 256 draws, and this is where the time goes.

#include "engine/Random.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm {

// The states start .. start + width - 1, modulo 2^31: s lies in it when (s - start) mod 2^31 < width.
struct StateRange {
    std::uint32_t start = 0;
    std::uint32_t width = 0;
};

// The states s for which the draw landing on s gives value. Value 0 also takes the states that
// round up to 256, at the top of the range, so its range wraps around.
StateRange StatesOfByteDraw(std::uint8_t value);

class DrawSearch {
public:
    static constexpr std::size_t kMaxRanges = 8;

    // Searches the draws of the generator with these parameters.
    explicit DrawSearch(RandomParameters parameters);

    // The generator's steps 1..32 as s -> multiplier * s + addend.
    struct Steps {
        std::array<std::uint32_t, 32> multipliers;
        std::array<std::uint32_t, 32> addends;
    };

    // Draws until a draw lands in one of the ranges (count from 1 to kMaxRanges) and returns that
    // draw's value, the state advanced past it; or -1 when the generator runs in a cycle that never
    // reaches them (the state is then somewhere on the cycle).
    int find(RandomState& state, const StateRange* ranges, std::size_t count) const;

private:
    Steps m_steps;
};

} // namespace qm
