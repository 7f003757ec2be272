#include "keygen/EliminateRepetitions.h"

#include "keygen/LocalRandom.h"
#include "keygen/NumberText.h"
#include "keygen/RepetitionWindow.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qm {

namespace {

constexpr std::size_t kBlockSize = 8192;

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
    RepetitionWindow recent(progress.windowSize);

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
