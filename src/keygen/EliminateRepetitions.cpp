#include "keygen/EliminateRepetitions.h"

#include "keygen/LocalRandom.h"
#include "keygen/NumberText.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qm {

namespace {

constexpr std::size_t kBlockSize = 8192;

// The generator's next draws, computed ahead in bulk. Which byte takes a draw does not change the
// sequence, so the values are prepared outside the per-byte loop, which then only selects. Plain
// fields read into locals by the loop: stores into the block may alias anything.
struct DrawAhead {
    static constexpr std::size_t kCount = 512;
    std::array<RandomState, kCount> states;
    std::array<std::uint8_t, kCount> values;
    RandomState base = 0; // the state before the first prepared draw

    void fill(const LocalRandom& random, RandomState from)
    {
        base = from;
        for (std::size_t j = 0; j < kCount; ++j) {
            states[j] = random.next(from);
            values[j] = static_cast<std::uint8_t>(LocalRandom::scale(from, 256));
        }
    }
    // The generator state once the first taken draws are used.
    RandomState stateAfter(std::size_t taken) const { return taken ? states[taken - 1] : base; }
};

// Where each byte value was last written, counted over the whole file: a value is among the last
// W output bytes exactly when it was last written fewer than W + 1 positions ago. This tests a byte
// against the whole window in constant time, without keeping the window itself.
class RecentBytes {
public:
    explicit RecentBytes(std::int32_t size)
        : m_size(size)
    {
        m_lastWritten.fill(kNever);
        m_lastWritten[0] = -1; // as if the file were preceded by W zero bytes
    }

    // Replaces each byte of the block that is among the last W output bytes by draws until it is
    // not. False when the generator can never leave the window: with degenerate parameters (a
    // multiplier of 1 and an addend of 0 keep the state fixed) the states can run in a cycle whose
    // values all lie in the window. A repeated state (Brent's cycle detection) proves that, and the
    // operation fails instead of hanging; sound parameters never get there.
    bool eliminateIn(std::uint8_t* block, std::size_t length, const LocalRandom& random, RandomState& state)
    {
        if (m_size == 0)
            return true; // an empty window changes nothing and draws nothing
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
                taken = drawMore(b, position, random, taken);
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

private:
    static constexpr std::size_t kStuck = SIZE_MAX;

    // Takes further draws until the byte is outside the window; returns the new count of draws
    // taken from m_ahead, or kStuck when a repeated state proves that no draw ever will be.
    std::size_t drawMore(std::uint8_t& b, std::int64_t position, const LocalRandom& random, std::size_t taken)
    {
        RandomState saved = m_ahead.stateAfter(taken);
        std::uint64_t power = 1;
        std::uint64_t steps = 0;
        for (;;) {
            b = m_ahead.values[taken];
            if (++taken == DrawAhead::kCount) {
                m_ahead.fill(random, m_ahead.states[DrawAhead::kCount - 1]);
                taken = 0;
            }
            if (position - m_lastWritten[b] > m_size)
                return taken;
            if (m_ahead.stateAfter(taken) == saved)
                return kStuck; // every state of the cycle has been drawn and found in the window
            if (++steps == power) {
                saved = m_ahead.stateAfter(taken);
                power *= 2;
                steps = 0;
            }
        }
    }

    static constexpr std::int64_t kNever = INT64_MIN / 4;
    std::int64_t m_size;
    std::int64_t m_position = 0; // file offset of the next output byte
    std::array<std::int64_t, 256> m_lastWritten;
    DrawAhead m_ahead;
};

} // namespace

std::int32_t EffectiveRepetitionWindow(std::int32_t windowSize)
{
    return windowSize < 0 || windowSize > kMaxRepetitionWindow ? kMaxRepetitionWindow : windowSize;
}

bool EliminateRepetitions(const std::string& keyPath, std::int32_t windowSize, RandomState& state,
                          const ProgressSink<EliminationProgress>& sink)
{
    std::array<std::uint8_t, kBlockSize> block;
    EliminationProgress progress;
    progress.windowSize = EffectiveRepetitionWindow(windowSize);
    progress.keyPath = keyPath;
    RecentBytes recent(progress.windowSize);

    BinaryFile file(keyPath, BinaryFile::Mode::Update);
    if (!file.isOpen())
        return false;
    progress.fileSize = file.size();
    if (progress.fileSize < 0)
        return false;

    LocalRandom random;
    bool ok = true;
    for (std::int64_t done = 0;;) {
        progress.blockStart = done;
        if (sink && sink(progress))
            break;
        random.reload();
        const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(progress.fileSize - done, 0, kBlockSize));
        if (!file.seek(done)) {
            ok = false;
            break;
        }
        const std::size_t got = file.read(block.data(), wanted);
        if (got < wanted && file.hasError()) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (!recent.eliminateIn(block.data(), got, random, state)) {
            ok = false;
            break;
        }
        if (!file.seek(done) || file.write(block.data(), got) != got) {
            ok = false;
            break;
        }
        done += static_cast<std::int64_t>(got);
    }
    const bool closed = file.close();
    return ok && closed;
}

std::string FormatEliminationProgress(const EliminationProgress& progress)
{
    return "\nSchlüsseldatei: " + std::string(progress.keyPath) + "\n\nFenstergrösse: " +
           std::to_string(progress.windowSize) + " Bytes\n\nBlock: " + std::to_string(progress.blockStart) + " von " +
           std::to_string(progress.fileSize) + " (" +
           FormatFixed(ProgressPercent(static_cast<double>(progress.blockStart), static_cast<double>(progress.fileSize)),
                       0, 2) +
           " %)";
}

} // namespace qm
