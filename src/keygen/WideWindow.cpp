/*
 * Keeps a count per byte value of the last W output bytes, and a bitset of the values present, so
 * that membership and the number of free values are known in constant time. push slides the window
 * over a 256-byte ring of past output. eliminateIn replaces each byte found in the window either
 * by drawing values one at a time or, when few values are free, by a bulk search over generator
 * states whose draws give a free value.
 */
#include "keygen/WideWindow.h"

#include "keygen/CycleWatch.h"
#include "keygen/DrawSearch.h"

#include <bit>

namespace qm {

WideWindow::WideWindow(std::int32_t size) : m_size(size)
{
    // The W zero bytes before the file; the ring's zeros stand for them until they leave.
    m_count[0] = static_cast<std::uint16_t>(size);
    m_present[0] = 1;
    m_distinct = 1;
}

void WideWindow::push(std::uint8_t b)
{
    // W is at most 255, so the byte W positions back is still in the ring; before the file it
    // reads the ring's zeros, which match the W zeros counted in the constructor. Example: W = 200
    // at position 0 gives (0 - 200) & 255 = 56, a zero.
    const std::uint8_t leaving = m_recent[static_cast<std::size_t>((m_position - m_size) & 255)];
    if (--m_count[leaving] == 0) {
        m_present[leaving >> 6] &= ~(std::uint64_t{1} << (leaving & 63));
        --m_distinct;
    }
    // When b equals the leaving byte, its count drops to zero and returns to one, so m_distinct
    // and the bit end where they began.
    if (m_count[b]++ == 0) {
        m_present[b >> 6] |= std::uint64_t{1} << (b & 63);
        ++m_distinct;
    }
    m_recent[static_cast<std::size_t>(m_position & 255)] = b;
    ++m_position;
}

int WideWindow::drawOneByOne(const LocalRandom& random, RandomState& state) const
{
    CycleWatch watch(state);
    for (;;) {
        const auto b = static_cast<std::uint8_t>(random.below(state, 256));
        if (!contains(b))
            return b;
        if (watch.repeats(state))
            return -1;
    }
}

bool WideWindow::eliminateIn(std::uint8_t* block, std::size_t length, const LocalRandom& random, RandomState& state)
{
    const DrawSearch search(random.parameters());
    std::array<StateRange, DrawSearch::kMaxRanges> ranges;
    for (std::size_t i = 0; i < length; ++i) {
        std::uint8_t b = block[i];
        if (contains(b)) {
            int drawn = -1;
            if (freeValues() <= static_cast<int>(DrawSearch::kMaxRanges)) {
                // Few values are free and each draw rarely hits one: search for them in bulk.
                std::size_t count = 0;
                // Clear bits of m_present are the free values; bits &= bits - 1 drops the lowest
                // set bit, so each free value adds one range, in ascending order, and count never
                // exceeds kMaxRanges.
                for (std::size_t word = 0; word < m_present.size(); ++word)
                    for (std::uint64_t bits = ~m_present[word]; bits != 0; bits &= bits - 1)
                        ranges[count++] =
                            StatesOfByteDraw(static_cast<std::uint8_t>(64 * word + std::countr_zero(bits)));
                drawn = search.find(state, ranges.data(), count);
            } else {
                drawn = drawOneByOne(random, state);
            }
            // The bytes before i are already rewritten and pushed when this returns false.
            if (drawn < 0)
                return false;
            b = static_cast<std::uint8_t>(drawn);
        }
        // Every output byte enters the window, whether it was replaced or not.
        push(b);
        block[i] = b;
    }
    return true;
}

} // namespace qm
