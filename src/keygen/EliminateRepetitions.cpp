#include "keygen/EliminateRepetitions.h"

#include "keygen/NumberText.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <array>

namespace qm {

namespace {

constexpr std::size_t kBlockSize = 8192;

// The last W output bytes in order, with a count per byte value so that a byte is tested against
// the whole window in constant time.
class RecentBytes {
public:
    explicit RecentBytes(std::int32_t size)
        : m_size(static_cast<std::size_t>(size))
    {
        m_counts[0] = static_cast<std::uint16_t>(size); // as if the file were preceded by W zero bytes
    }

    bool contains(std::uint8_t value) const { return m_counts[value] != 0; }

    void push(std::uint8_t value)
    {
        if (m_size == 0)
            return;
        --m_counts[m_ring[m_oldest]];
        m_ring[m_oldest] = value;
        ++m_counts[value];
        if (++m_oldest == m_size)
            m_oldest = 0;
    }

private:
    std::size_t m_size;
    std::size_t m_oldest = 0;
    std::array<std::uint8_t, kMaxRepetitionWindow> m_ring{};
    std::array<std::uint16_t, 256> m_counts{};
};

void eliminateInBlock(std::uint8_t* block, std::size_t length, RecentBytes& recent, RandomState& state)
{
    for (std::size_t i = 0; i < length; ++i) {
        std::uint8_t b = block[i];
        while (recent.contains(b))
            b = static_cast<std::uint8_t>(RandomBelow(state, 256));
        recent.push(b);
        block[i] = b;
    }
}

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

    bool ok = true;
    for (std::int64_t done = 0;;) {
        progress.blockStart = done;
        if (sink && sink(progress))
            break;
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
        eliminateInBlock(block.data(), got, recent, state);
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
