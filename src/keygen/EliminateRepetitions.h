#pragma once
// Rewrites a key file in place so that no byte value repeats within a window of recent bytes:
// a byte equal to one of the last W output bytes is replaced by fresh pseudo-random bytes until
// it differs from all of them.
// One operation under three names: the commands call it "normalize" (key normalize, the
// NormalizeDialog, "Schlüsseldatei normalisieren"), the dialog's title says "Wiederholungen
// eliminieren", and this function names what it does. New code says normalize.

#include "engine/Random.h"
#include "keygen/ProgressSink.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// At most 255 recent bytes, so at least one byte value is always free and a replacement is found.
inline constexpr std::int32_t kMaxRepetitionWindow = 255;

// Handed to the progress sink before each block.
struct EliminationProgress {
    std::int64_t blockStart = 0; // file offset of the block about to be processed
    std::int64_t fileSize = 0;   // measured when the file was opened
    std::int32_t windowSize = 0; // after the reduction to at most 255
    std::string_view keyPath;    // valid during the call
};

// The window size as the operation uses it: larger or negative values work as 255.
std::int32_t EffectiveRepetitionWindow(std::int32_t windowSize);

// The window starts as W zero bytes and carries over from block to block. The state advances in
// place with every draw of the generator with the parameters given. Returns false when the key file cannot be opened
// for update or a read or write fails; blocks written before stay rewritten. A stop through the sink is no failure.
bool EliminateRepetitions(const std::string& keyPath, std::int32_t windowSize, RandomState& state,
                          RandomParameters generator, const ProgressSink<EliminationProgress>& sink);

// "\nSchlüsseldatei: %s\n\nFenstergrösse: %d Bytes\n\nBlock: %ld von %ld (%2.0f %%)"
std::string FormatEliminationProgress(const EliminationProgress& progress);

} // namespace qm
