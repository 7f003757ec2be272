#include "keygen/RepetitionWindow.h"

#include "keygen/CycleWatch.h"

namespace qm {

namespace {

constexpr std::int64_t kNever = INT64_MIN / 4;
constexpr std::size_t kStuck = SIZE_MAX;

} // namespace

// Which byte takes a draw does not change the sequence, so the values are prepared outside the
// per-byte loop, which then only selects.
void RepetitionWindow::DrawAhead::fill(const LocalRandom& random, RandomState from)
{
    base = from;
    random.fillStates(from, states.data(), kCount);
    for (std::size_t j = 0; j < kCount; ++j)
        values[j] = static_cast<std::uint8_t>(LocalRandom::scale(states[j], 256));
}

RepetitionWindow::RepetitionWindow(std::int32_t size) : m_size(size), m_wide(size)
{
    m_lastWritten.fill(kNever);
    m_lastWritten[0] = -1; // the W zero bytes before the file
}

bool RepetitionWindow::eliminateIn(std::uint8_t* block, std::size_t length, const LocalRandom& random,
                                   RandomState& state)
{
    if (m_size == 0)
        return true; // an empty window changes nothing and draws nothing
    // Up to half of all values in the window, a byte mostly needs no draw or one, and choosing from
    // draws prepared ahead avoids the guessing. Beyond, most bytes need several draws, and the wide
    // window searches for them.
    return m_size <= 128 ? selectFromDrawsAhead(block, length, random, state)
                         : m_wide.eliminateIn(block, length, random, state);
}

bool RepetitionWindow::selectFromDrawsAhead(std::uint8_t* block, std::size_t length, const LocalRandom& random,
                                            RandomState& state)
{
    // Locals, so that stores into the block (which may alias anything) do not force reloads.
    std::int64_t position = m_position;
    const std::int64_t size = m_size;
    const std::int64_t* lastWritten = m_lastWritten.data();
    m_ahead.fill(random, state);
    std::size_t taken = 0;
    for (std::size_t i = 0; i < length; ++i, ++position) {
        // The first replacement is a select by mask, not a branch: a quarter of all bytes of a
        // random key repeat within a window of 64, too many to guess right.
        const std::uint8_t read = block[i];
        const auto repeated = static_cast<std::uint8_t>(position - lastWritten[read] <= size);
        const auto mask = static_cast<std::uint8_t>(0 - repeated);
        std::uint8_t b = static_cast<std::uint8_t>((m_ahead.values[taken] & mask) | (read & ~mask));
        taken += repeated;
        if (taken == DrawAhead::kCount) {
            m_ahead.fill(random, m_ahead.states[DrawAhead::kCount - 1]);
            taken = 0;
        }
        if (position - lastWritten[b] <= size) {
            taken = takeMoreDraws(b, position, random, taken);
            if (taken == kStuck)
                return false;
        }
        m_lastWritten[b] = position;
        block[i] = b;
    }
    m_position = position;
    state = m_ahead.stateAfter(taken);
    return true;
}

// Takes further prepared draws until the byte is outside the window; returns the new count of draws
// taken, or kStuck.
std::size_t RepetitionWindow::takeMoreDraws(std::uint8_t& b, std::int64_t position, const LocalRandom& random,
                                            std::size_t taken)
{
    CycleWatch watch(m_ahead.stateAfter(taken));
    for (;;) {
        b = m_ahead.values[taken];
        if (++taken == DrawAhead::kCount) {
            m_ahead.fill(random, m_ahead.states[DrawAhead::kCount - 1]);
            taken = 0;
        }
        if (!inWindow(b, position))
            return taken;
        if (watch.repeats(m_ahead.stateAfter(taken)))
            return kStuck;
    }
}

} // namespace qm
