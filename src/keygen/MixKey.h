#pragma once
// Shuffles a key file in place: a window moves over the file in steps of half a window and within
// each window pairs of bytes at drawn positions are exchanged. Length and byte values are kept.

#include "engine/Random.h"
#include "keygen/ProgressSink.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Handed to the progress sink before each window.
struct MixProgress {
    std::int32_t pass = 0; // current pass, counted from 1
    std::int32_t passes = 0;
    std::int64_t windowStart = 0; // file offset of the current window
    std::int64_t fileSize = 0;    // measured when the file was opened
    std::int32_t windowSize = 0;
    std::int32_t exchanges = 0; // exchanges per window
    std::string_view keyPath;   // valid during the call
};

// The state advances in place with every draw of the generator with the parameters given, so the
// next mixing continues the sequence.
// Returns false for a negative window size, a key file that cannot be opened for update, or a
// failed read or write; windows written before stay mixed. A stop through the sink is no failure.
// A window size of 1 gives a step of 0: each pass then ends after its first window.
bool MixKey(const std::string& keyPath, std::int32_t passes, std::int32_t windowSize, std::int32_t exchanges,
            RandomState& state, RandomParameters generator, const ProgressSink<MixProgress>& sink);

// "\nSchlüsseldatei: %s\nFenstergröße: %ld Bytes\nAnzahl Vertauschungen: %ld\nDurchlauf: %d von %d\n"
// "Block: %ld von %ld (%2.0f %%)"
std::string FormatMixProgress(const MixProgress& progress);

} // namespace qm
