#pragma once
// The window of recent output bytes for the wide windows (more than half of all byte values), where
// most bytes need replacing and each replacement needs many draws. It counts how often each value
// is in the window, so that the few free values are known and the draws can be searched for them
// in bulk.

#include "engine/Random.h"
#include "keygen/LocalRandom.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm {

class WideWindow {
public:
    // size: W, 1 to 255. The window starts as W zero bytes, as if they preceded the file.
    explicit WideWindow(std::int32_t size);

    // Replaces each byte of the block that is in the window by draws until it is not, and moves
    // the window on. False when the generator can never leave the window.
    bool eliminateIn(std::uint8_t* block, std::size_t length, const LocalRandom& random, RandomState& state);

private:
    bool contains(std::uint8_t value) const { return m_count[value] != 0; }
    int freeValues() const { return 256 - m_distinct; }
    // The window after output byte b: the oldest byte leaves, b enters.
    void push(std::uint8_t b);
    // Draws one after the other until a value outside the window comes; -1 when none ever can.
    int drawOneByOne(const LocalRandom& random, RandomState& state) const;

    std::int64_t m_size;
    std::int64_t m_position = 0;              // file offset of the next output byte
    std::array<std::uint16_t, 256> m_count{}; // occurrences of each value in the window
    std::array<std::uint8_t, 256> m_recent{}; // output bytes by position modulo 256
    std::array<std::uint64_t, 4> m_present{}; // values with a non-zero count, as bits
    int m_distinct = 0;                       // values with a non-zero count
};

} // namespace qm
