#include "keygen/EliminateRepetitions.h"

#include "keygen/LocalRandom.h"
#include "keygen/NumberText.h"
#include "keygen/RepetitionWindow.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qm {

namespace {

constexpr std::size_t kBlockSize = 8192;
// The file is read and written in chunks of many blocks: a system call per 8192 bytes cost more than
// the elimination itself. Progress and stops still come block by block.
constexpr std::size_t kChunkSize = 128 * kBlockSize;

// The chunk of the key file in memory: the blocks read ahead and how many of them are rewritten.
class KeyChunk {
public:
    explicit KeyChunk(BinaryFile& file) : m_file(file), m_bytes(kChunkSize) {}

    // The next block of up to 8192 bytes at done, reading a new chunk when this one is spent; an
    // empty block at the end of the file. False on a read or write error.
    bool nextBlock(std::int64_t done, std::int64_t fileSize, std::uint8_t*& block, std::size_t& length)
    {
        if (m_used == m_length) {
            if (!writeBack())
                return false;
            m_start = done;
            const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(fileSize - done, 0, kChunkSize));
            if (!m_file.seek(done))
                return false;
            m_length = m_file.read(m_bytes.data(), wanted);
            if (m_length < wanted && m_file.hasError())
                return false;
        }
        block = m_bytes.data() + m_used;
        length = std::min(kBlockSize, m_length - m_used);
        return true;
    }

    // The block handed out last is rewritten and may be stored.
    void blockDone(std::size_t length) { m_used += length; }

    // Stores the rewritten blocks of the chunk; a block handed out but not done stays as it was.
    bool writeBack()
    {
        const std::size_t used = m_used;
        m_used = m_length = 0;
        return used == 0 || (m_file.seek(m_start) && m_file.write(m_bytes.data(), used) == used);
    }

private:
    BinaryFile& m_file;
    std::vector<std::uint8_t> m_bytes;
    std::int64_t m_start = 0; // file offset of the chunk
    std::size_t m_length = 0; // bytes read into the chunk
    std::size_t m_used = 0;   // bytes of it rewritten
};

} // namespace

std::int32_t EffectiveRepetitionWindow(std::int32_t windowSize)
{
    return windowSize < 0 || windowSize > kMaxRepetitionWindow ? kMaxRepetitionWindow : windowSize;
}

bool EliminateRepetitions(const std::string& keyPath, std::int32_t windowSize, RandomState& state,
                          RandomParameters generator, const ProgressSink<EliminationProgress>& sink)
{
    EliminationProgress progress;
    progress.windowSize = EffectiveRepetitionWindow(windowSize);
    progress.keyPath = keyPath;
    RepetitionWindow recent(progress.windowSize);

    BinaryFile file(keyPath, BinaryFile::Mode::Update);
    if (!file.isOpen())
        return false;
    progress.fileSize = file.size();
    if (progress.fileSize < 0)
        return false;

    KeyChunk chunk(file);
    const LocalRandom random(generator);
    bool ok = true;
    for (std::int64_t done = 0;;) {
        progress.blockStart = done;
        if (sink && sink(progress))
            break;
        std::uint8_t* block = nullptr;
        std::size_t length = 0;
        if (!chunk.nextBlock(done, progress.fileSize, block, length)) {
            ok = false;
            break;
        }
        if (length == 0)
            break;
        if (!recent.eliminateIn(block, length, random, state)) {
            ok = false;
            break;
        }
        chunk.blockDone(length);
        done += static_cast<std::int64_t>(length);
    }
    const bool written = chunk.writeBack();
    const bool closed = file.close();
    return ok && written && closed;
}

std::string FormatEliminationProgress(const EliminationProgress& progress)
{
    return "\nSchlüsseldatei: " + std::string(progress.keyPath) +
           "\n\nFenstergrösse: " + std::to_string(progress.windowSize) +
           " Bytes\n\nBlock: " + std::to_string(progress.blockStart) + " von " + std::to_string(progress.fileSize) +
           " (" +
           FormatFixed(
               ProgressPercent(static_cast<double>(progress.blockStart), static_cast<double>(progress.fileSize)), 0,
               2) +
           " %)";
}

} // namespace qm
