#include "keygen/Fips140.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qm {

namespace {

// The runs test by byte tables. Every run of equal bits is counted once: a run that lies inside
// one byte by that byte alone; a run that touches a byte edge where it starts (at the boundary
// between the byte before and the byte after). What a boundary contributes depends only on the
// byte after it and on a small state of the byte before (its last bit, the length of its trailing
// run up to 6, whether it is all zeros or all ones), so one table lookup per byte counts all runs.
// Runs of 6 or more count together, which is all the test needs; a run of 26 or more needs two
// equal bytes of all zeros or all ones in a row, and only then is the block looked at closely.

constexpr int kMaxCountedRun = 6;

// The states of the byte before a boundary: 7 per last bit (trailing run 1 .. 5, 6 or more, the
// whole byte one bit value) and one for the start of the block.
constexpr int kUniformState = 6;
constexpr int kStartState = 14;
constexpr int kStates = 15;

// Counts of runs by bit value and length (1 .. 6 or more) in two words of six 9-bit fields; the
// ones' word counts in its top bits the pairs of equal uniform bytes.
constexpr int kFieldBits = 9;
constexpr std::uint64_t kFieldMask = (1u << kFieldBits) - 1;
constexpr int kPairShift = kFieldBits * kMaxCountedRun;

struct RunTally {
    std::uint64_t ones = 0;
    std::uint64_t zeros = 0;
};

constexpr bool bitAt(int byte, int i)
{
    return (byte >> (7 - i)) & 1;
} // i = 0 is the top bit

constexpr int leadingRun(int byte)
{
    int n = 1;
    while (n < 8 && bitAt(byte, n) == bitAt(byte, 0))
        ++n;
    return n;
}

constexpr int trailingRun(int byte)
{
    int n = 1;
    while (n < 8 && bitAt(byte, 7 - n) == bitAt(byte, 7))
        ++n;
    return n;
}

constexpr bool uniform(int byte)
{
    return byte == 0 || byte == 0xFF;
}

constexpr int stateOf(int byte)
{
    const int last = byte & 1;
    return last * 7 + (uniform(byte) ? kUniformState : std::min(trailingRun(byte), kMaxCountedRun) - 1);
}

constexpr void countRun(RunTally& tally, bool bit, int length)
{
    const int shift = kFieldBits * (std::min(length, kMaxCountedRun) - 1);
    (bit ? tally.ones : tally.zeros) += std::uint64_t{1} << shift;
}

// What the boundary between a byte in `state` and `byte` contributes, with the runs inside `byte`.
constexpr RunTally boundaryTally(int state, int byte)
{
    RunTally tally;
    const bool first = bitAt(byte, 0);
    const int lead = leadingRun(byte);
    bool startsRun = true;
    if (state != kStartState) {
        const bool last = state >= 7;
        const int before = state % 7;
        startsRun = first != last;
        if (before != kUniformState) // the trailing run of the byte before started in it: it ends here
            countRun(tally, last, before + 1 + (startsRun ? 0 : lead));
    }
    if (startsRun)
        countRun(tally, first, lead); // 8 for a uniform byte: counted as 6 or more
    if (state % 7 == kUniformState && uniform(byte) && !startsRun)
        tally.ones += std::uint64_t{1} << kPairShift;
    if (!uniform(byte)) {
        // The runs between the leading and the trailing one.
        const int end = 8 - trailingRun(byte);
        for (int at = lead; at < end;) {
            int length = 1;
            while (at + length < end && bitAt(byte, at + length) == bitAt(byte, at))
                ++length;
            countRun(tally, bitAt(byte, at), length);
            at += length;
        }
    }
    return tally;
}

struct RunTables {
    std::array<std::uint16_t, 256> stateBase{}; // state * 256, the row of a byte's successors
    std::array<RunTally, kStates * 256> boundary{};
    std::array<RunTally, kStates> end{}; // the trailing run of the block's last byte
    std::array<int, 256> setBits{};      // of each byte value (no popcount instruction is assumed)
    int steps = 0;                       // bytes that fit in the fields before they must be emptied
};

constexpr std::uint64_t largestField(std::uint64_t word)
{
    std::uint64_t largest = 0;
    for (int f = 0; f < kMaxCountedRun; ++f)
        largest = std::max(largest, (word >> (kFieldBits * f)) & kFieldMask);
    return largest;
}

constexpr RunTables makeRunTables()
{
    RunTables t;
    std::uint64_t largest = 1;
    for (int byte = 0; byte < 256; ++byte) {
        t.stateBase[byte] = static_cast<std::uint16_t>(stateOf(byte) * 256);
        t.setBits[byte] = std::popcount(static_cast<unsigned>(byte));
    }
    for (int state = 0; state < kStates; ++state) {
        for (int byte = 0; byte < 256; ++byte) {
            const RunTally tally = boundaryTally(state, byte);
            t.boundary[state * 256 + byte] = tally;
            largest = std::max({largest, largestField(tally.ones), largestField(tally.zeros)});
        }
        if (state != kStartState && state % 7 != kUniformState)
            countRun(t.end[state], state >= 7, state % 7 + 1);
    }
    t.steps = static_cast<int>(kFieldMask / largest);
    return t;
}

constexpr RunTables kRunTables = makeRunTables();
static_assert(kRunTables.steps < (1 << (64 - kPairShift)), "the pair count holds one per byte");

void addFields(std::uint64_t word, std::array<int, kMaxCountedRun>& counts)
{
    for (int f = 0; f < kMaxCountedRun; ++f)
        counts[f] += static_cast<int>((word >> (kFieldBits * f)) & kFieldMask);
}

// Counts the runs and the byte values of one block into the result; true when the block holds two
// equal bytes of all zeros or all ones in a row.
bool countRunsAndBytes(const std::uint8_t* block, FipsBlockResult& counts, std::array<int, 256>& byteCounts)
{
    const RunTables& t = kRunTables;
    unsigned base = kStartState * 256;
    std::uint64_t pairs = 0;
    for (std::size_t at = 0; at < kFipsBlockBytes;) {
        const std::size_t stop = std::min(kFipsBlockBytes, at + static_cast<std::size_t>(t.steps));
        RunTally tally;
        for (; at < stop; ++at) {
            const unsigned byte = block[at];
            const RunTally& step = t.boundary[base + byte];
            tally.ones += step.ones;
            tally.zeros += step.zeros;
            ++byteCounts[byte];
            base = t.stateBase[byte];
        }
        pairs += tally.ones >> kPairShift;
        addFields(tally.ones, counts.oneRuns);
        addFields(tally.zeros, counts.zeroRuns);
    }
    const RunTally& last = t.end[base / 256];
    addFields(last.ones, counts.oneRuns);
    addFields(last.zeros, counts.zeroRuns);
    return pairs > 0;
}

// Whether the block holds a run of 26 or more equal bits; looked for only around the stretches of
// equal uniform bytes that such a run must contain.
bool hasLongRun(const std::uint8_t* block)
{
    for (std::size_t at = 0; at < kFipsBlockBytes; ++at) {
        const std::uint8_t value = block[at];
        if (!uniform(value))
            continue;
        std::size_t end = at + 1;
        while (end < kFipsBlockBytes && block[end] == value)
            ++end;
        const bool bit = value != 0;
        int length = static_cast<int>(end - at) * 8;
        if (at > 0 && (block[at - 1] & 1) == bit)
            length += trailingRun(block[at - 1]);
        if (end < kFipsBlockBytes && bitAt(block[end], 0) == bit)
            length += leadingRun(block[end]);
        if (length >= 26)
            return true;
        at = end - 1;
    }
    return false;
}

bool runsWithinBounds(const std::array<int, kMaxCountedRun>& runs)
{
    // FIPS 140-2 intervals for runs of length 1, 2, 3, 4, 5 and 6 or more.
    static constexpr int kLow[] = {2315, 1114, 527, 240, 103, 103};
    static constexpr int kHigh[] = {2685, 1386, 723, 384, 209, 209};
    for (int i = 0; i < kMaxCountedRun; ++i) {
        if (runs[i] < kLow[i] || runs[i] > kHigh[i])
            return false;
    }
    return true;
}

} // namespace

FipsBlockResult TestFipsBlock(const std::uint8_t* block)
{
    FipsBlockResult result;
    std::array<int, 256> byteCounts{};
    const bool uniformPair = countRunsAndBytes(block, result, byteCounts);

    std::array<int, 16> nibbles{};
    for (int value = 0; value < 256; ++value) {
        const int count = byteCounts[value];
        result.setBits += count * kRunTables.setBits[value];
        nibbles[value >> 4] += count;
        nibbles[value & 15] += count;
    }
    result.monobit = result.setBits > 9725 && result.setBits < 10275;

    double squares = 0;
    for (int count : nibbles)
        squares += static_cast<double>(count) * count;
    result.pokerStatistic = 16.0 / 5000.0 * squares - 5000.0;
    result.poker = result.pokerStatistic > 2.16 && result.pokerStatistic < 46.17;
    result.runs = runsWithinBounds(result.oneRuns) && runsWithinBounds(result.zeroRuns);
    result.longRun = !(uniformPair && hasLongRun(block));
    return result;
}

void FipsAccumulator::testBlock(const std::uint8_t* block)
{
    const FipsBlockResult r = TestFipsBlock(block);
    ++m_counts.blocks;
    m_counts.failed += !r.passed();
    m_counts.monobit += !r.monobit;
    m_counts.poker += !r.poker;
    m_counts.runs += !r.runs;
    m_counts.longRun += !r.longRun;
}

void FipsAccumulator::add(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 0;
    if (m_partialFill > 0) {
        const std::size_t take = std::min(size, kFipsBlockBytes - m_partialFill);
        std::memcpy(m_partial.data() + m_partialFill, data, take);
        m_partialFill += take;
        i = take;
        if (m_partialFill < kFipsBlockBytes)
            return;
        testBlock(m_partial.data());
        m_partialFill = 0;
    }
    for (; size - i >= kFipsBlockBytes; i += kFipsBlockBytes)
        testBlock(data + i);
    std::memcpy(m_partial.data(), data + i, size - i);
    m_partialFill = size - i;
}

} // namespace qm
