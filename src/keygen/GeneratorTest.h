#pragma once
// Checks whether the generator, with the multiplier and addend currently set, reaches every value
// below 2^24: draws are marked in a bitmap until every value has been seen or the user cancels.

#include "engine/Random.h"
#include "keygen/ProgressSink.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm {

inline constexpr std::uint32_t kGeneratorTestRange = 1u << 24;

// Reported every 1000 hits.
struct GeneratorTestProgress {
    std::uint32_t hits = 0;    // draws of this sweep below 2^24
    std::uint32_t draws = 0;   // all draws of this sweep, without the one that made the current hit
    std::uint64_t setBits = 0; // different values below 2^24 seen so far
};

// Stores the number of set bits of the buffer in count; true when every byte equals value.
// An empty buffer counts 0 and gives true.
bool CountSetBits(const std::uint8_t* buffer, std::size_t length, std::uint8_t value, std::uint64_t& count);

// Draws from state, with the generator's parameters given, in sweeps of 2^24 hits until the bitmap is full after a
// sweep or the sink asks to stop. A generator that provably never reaches a value below 2^24 (2^31 draws in a row
// without a hit) is reported every 2^31 draws instead, so it can still be cancelled.
// False only when the bitmap cannot be allocated.
bool RunGeneratorTest(RandomState& state, RandomParameters generator, const ProgressSink<GeneratorTestProgress>& sink);

// "Random-Test: [%lu - %lu[\n%lu Treffer von %lu\nnBits = %lu of %lu"
std::string FormatGeneratorTestProgress(const GeneratorTestProgress& progress);

} // namespace qm
