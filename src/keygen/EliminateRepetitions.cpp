#include "keygen/EliminateRepetitions.h"

#include "keygen/LocalRandom.h"
#include "keygen/NumberText.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <array>

namespace qm {

namespace {

constexpr std::size_t kBlockSize = 8192;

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
    // not. False when the generator can never leave the window (see drawFreeByte).
    bool eliminateIn(std::uint8_t* block, std::size_t length, const LocalRandom& random, RandomState& state)
    {
        // Locals, so that stores into the block (which may alias anything) do not force reloads.
        std::int64_t position = m_position;
        const std::int64_t size = m_size;
        std::int64_t* lastWritten = m_lastWritten.data();
        for (std::size_t i = 0; i < length; ++i, ++position) {
            std::uint8_t b = block[i];
            if (position - lastWritten[b] <= size) {
                if (!drawFreeByte(b, position, random, state))
                    return false;
                block[i] = b;
            }
            lastWritten[b] = position;
        }
        m_position = position;
        return true;
    }

private:
    // Draws until the byte is outside the window. With degenerate generator parameters (a multiplier
    // of 1 and an addend of 0 keep the state fixed) the states can run in a cycle whose values all
    // lie in the window, and drawing would never end: a repeated state (Brent's cycle detection)
    // proves that, and the operation fails instead of hanging. Sound parameters never get there.
    bool drawFreeByte(std::uint8_t& b, std::int64_t position, const LocalRandom& random, RandomState& state) const
    {
        RandomState saved = state;
        std::uint64_t power = 1;
        std::uint64_t steps = 0;
        for (;;) {
            b = static_cast<std::uint8_t>(random.below(state, 256));
            if (position - m_lastWritten[b] > m_size)
                return true;
            if (state == saved)
                return false; // every state of the cycle has been drawn and found in the window
            if (++steps == power) {
                saved = state;
                power *= 2;
                steps = 0;
            }
        }
    }

    static constexpr std::int64_t kNever = INT64_MIN / 4;
    std::int64_t m_size;
    std::int64_t m_position = 0; // file offset of the next output byte
    std::array<std::int64_t, 256> m_lastWritten;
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
