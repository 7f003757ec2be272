#pragma once
// The window of recent output bytes of the repetition elimination, carried from block to block.

#include "engine/Random.h"
#include "keygen/LocalRandom.h"
#include "keygen/WideWindow.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm {

// Up to 128 recent bytes: where each byte value was last written, counted over the whole file. A
// value is among the last W output bytes exactly when it was last written fewer than W + 1
// positions ago, which tests a byte against the whole window in constant time, without keeping
// the window itself. Wider windows are handed to WideWindow.
class RepetitionWindow {
public:
    // size: W, 0 to 255. The window starts as W zero bytes, as if they preceded the file.
    explicit RepetitionWindow(std::int32_t size);

    // Replaces each byte of the block that is among the last W output bytes by draws until it is
    // not, and moves the window on. False when the generator can never leave the window (a cycle
    // of states whose values all lie in it): the operation then fails instead of hanging.
    bool eliminateIn(std::uint8_t* block, std::size_t length, const LocalRandom& random, RandomState& state);

private:
    // The generator's next draws, computed ahead in bulk for the select path.
    struct DrawAhead {
        static constexpr std::size_t kCount = 512;
        std::array<RandomState, kCount> states;
        std::array<std::uint8_t, kCount> values;
        RandomState base = 0; // the state before the first prepared draw

        void fill(const LocalRandom& random, RandomState from);
        // The generator state once the first taken draws are used.
        RandomState stateAfter(std::size_t taken) const { return taken ? states[taken - 1] : base; }
    };

    bool inWindow(std::uint8_t value, std::int64_t position) const { return position - m_lastWritten[value] <= m_size; }
    bool selectFromDrawsAhead(std::uint8_t* block, std::size_t length, const LocalRandom& random, RandomState& state);
    std::size_t takeMoreDraws(std::uint8_t& b, std::int64_t position, const LocalRandom& random, std::size_t taken);

    std::int64_t m_size;
    std::int64_t m_position = 0; // file offset of the next output byte
    std::array<std::int64_t, 256> m_lastWritten;
    DrawAhead m_ahead;
    WideWindow m_wide; // used instead for windows of more than 128
};

} // namespace qm
