#pragma once
// Recognizes bytes made by this program's own pseudo-random generator (the "rnd:" key sources):
// from a few bytes it recovers the 31-bit generator state, with a given multiplier and addend,
// and checks whether the following bytes continue the run. Such bytes are predictable by anyone.

#include "engine/Random.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm {

// Bytes needed at a sample: a start pair and the bytes that confirm it.
inline constexpr std::size_t kRecognitionSampleBytes = 48;

class GeneratorRecognizer {
public:
    // Recognizes the generator with these parameters.
    explicit GeneratorRecognizer(RandomParameters parameters);

    // The generator state that gave sample[0] and whose next draws RandomBelow(state, 256) give
    // the following 18 bytes; empty when no state does (or when sample[0] or sample[1] is 0).
    std::optional<std::uint32_t> recoverState(const std::uint8_t* sample, std::size_t size) const;

    // True when some position in the first bytes of sample starts a run of the generator.
    bool continuesRun(const std::uint8_t* sample, std::size_t size) const;

private:
    std::uint32_t firstAtLeast(std::uint32_t value) const; // index of the first `once` >= value
    // Whether an entry in [first, end) takes the third state into the range [0, width2) from `third`.
    bool anyGivesThird(std::uint32_t first, std::uint32_t end, std::uint32_t third, std::uint32_t width2) const;

    // For every low part of a state, sorted by `once`: multiplier * low and multiplier^2 * low
    // (mod 2^31), and low itself; `m_bucket` finds the first entry at or above a value's top bits.
    std::uint32_t m_multiplier;
    std::uint32_t m_addend;
    std::vector<std::uint32_t> m_once;
    std::vector<std::uint32_t> m_twice;
    std::vector<std::uint16_t> m_low;
    std::vector<std::uint16_t> m_bucket;
};

// Smallest generator state whose scaled draw RandomBelow(256) is at least b (b = 0 .. 256); with
// b = 257 the end of the state range, 2^31.
std::uint32_t LowestStateForByte(int b);

// Takes samples of kRecognitionSampleBytes at evenly spaced offsets of a byte stream of known length.
class GeneratorSampler {
public:
    explicit GeneratorSampler(std::int64_t totalBytes);
    void add(const std::uint8_t* data, std::size_t size);

    struct Result {
        std::int64_t samples = 0;
        std::int64_t predictable = 0;
        std::int64_t firstOffset = -1; // offset of the first predictable sample
    };
    // Runs the recognition of the generator with these parameters on every complete sample.
    Result finish(RandomParameters generator) const;

private:
    struct Sample {
        std::int64_t offset;
        std::vector<std::uint8_t> bytes;
    };
    std::int64_t m_stride;
    std::int64_t m_position = 0;
    std::int64_t m_nextOffset = 0;
    std::vector<Sample> m_samples;
};

} // namespace qm
