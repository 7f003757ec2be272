/*
 * Shuffles a key file in place, pass after pass, through one buffer sized to the smaller of window
 * size and file size. Each pass slides the window from offset 0 in steps of half a window. At each
 * step it reads, exchanges drawn byte pairs and writes back at the same offset, so windows overlap
 * and bytes can travel past one window in a pass. One generator state runs on through all windows
 * and passes, and the sink sees the refreshed progress record before each window.
 */
#include "keygen/MixKey.h"

#include "keygen/LocalRandom.h"
#include "keygen/NumberText.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace qm {

namespace {

// Done lets the next pass start, Stopped ends all passes without failure, and only Failed makes
// MixKey return false.
enum class Outcome { Done, Stopped, Failed };

void shuffleWindow(std::uint8_t* window, std::int32_t length, std::int32_t exchanges, RandomState& state,
                   const LocalRandom& random)
{
    for (std::int32_t e = 0; e < exchanges; ++e) {
        // Each exchange takes two draws in 0 .. length - 1, so a window advances the state by 2 *
        // exchanges; equal positions change nothing.
        const std::int32_t i = random.below(state, length);
        const std::int32_t j = random.below(state, length);
        std::swap(window[i], window[j]);
    }
}

Outcome mixPass(BinaryFile& file, std::vector<std::uint8_t>& window, MixProgress& progress, RandomState& state,
                const LocalRandom& random, const ProgressSink<MixProgress>& sink)
{
    const std::int64_t size = progress.fileSize;
    const std::int64_t step = progress.windowSize / 2;
    // Example: a window of 8 over a file of 20 gives starts 0, 4, 8, 12 and 16 with 8, 8, 8, 8 and
    // 4 bytes, so each byte past the first half window lies in two windows.
    for (std::int64_t start = 0; start < size; start += step) {
        progress.windowStart = start;
        if (sink && sink(progress))
            return Outcome::Stopped;
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(progress.windowSize, size - start));
        if (!file.seek(start))
            return Outcome::Failed;
        const std::size_t got = file.read(window.data(), wanted);
        // A short read without an error is mixed as far as it got.
        if (got < wanted && file.hasError())
            return Outcome::Failed;
        if (got == 0)
            return Outcome::Done;
        shuffleWindow(window.data(), static_cast<std::int32_t>(got), progress.exchanges, state, random);
        // The read moved the file position, so the write seeks back to start first.
        if (!file.seek(start) || file.write(window.data(), got) != got)
            return Outcome::Failed;
        if (step == 0) // a one-byte window cannot move on
            return Outcome::Done;
    }
    return Outcome::Done;
}

} // namespace

bool MixKey(const std::string& keyPath, std::int32_t passes, std::int32_t windowSize, std::int32_t exchanges,
            RandomState& state, RandomParameters generator, const ProgressSink<MixProgress>& sink)
{
    if (windowSize < 0)
        return false;
    BinaryFile file(keyPath, BinaryFile::Mode::Update);
    if (!file.isOpen())
        return false;
    MixProgress progress;
    progress.passes = passes;
    progress.fileSize = file.size();
    progress.windowSize = windowSize;
    progress.exchanges = exchanges;
    progress.keyPath = keyPath;
    if (progress.fileSize < 0)
        return false;
    // No window holds more than the file, so a huge window size costs no more memory than the key.
    std::vector<std::uint8_t> window;
    try {
        // With a window size of 0 the buffer stays empty, the first read gets nothing and the pass
        // ends Done.
        window.resize(static_cast<std::size_t>(std::min<std::int64_t>(windowSize, progress.fileSize)));
    } catch (const std::bad_alloc&) {
        return false;
    }

    const LocalRandom random(generator);
    Outcome outcome = Outcome::Done;
    for (std::int32_t pass = 1; pass <= passes && outcome == Outcome::Done; ++pass) {
        progress.pass = pass;
        outcome = mixPass(file, window, progress, state, random, sink);
    }
    // The file is closed on every outcome, and a failed close also makes the result false.
    const bool closed = file.close();
    return outcome != Outcome::Failed && closed;
}

std::string FormatMixProgress(const MixProgress& progress)
{
    return "\nSchlüsseldatei: " + std::string(progress.keyPath) +
           "\nFenstergröße: " + std::to_string(progress.windowSize) +
           " Bytes\nAnzahl Vertauschungen: " + std::to_string(progress.exchanges) +
           "\nDurchlauf: " + std::to_string(progress.pass) + " von " + std::to_string(progress.passes) +
           "\nBlock: " + std::to_string(progress.windowStart) + " von " + std::to_string(progress.fileSize) + " (" +
           FormatFixed(
               ProgressPercent(static_cast<double>(progress.windowStart), static_cast<double>(progress.fileSize)), 0,
               2) +
           " %)";
}

} // namespace qm
