#include "keygen/Fips140.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qm {

namespace {

constexpr int kBits = 20000;
constexpr int kWords = (kBits + 63) / 64; // 313; the last word holds 32 bits
using Words = std::array<std::uint64_t, kWords + 1>; // one zero word behind for the shifts

// The bit at position p + k, moved to position p (bit 0 of the block is the top bit of word 0).
inline std::uint64_t ahead(const Words& w, int i, int k)
{
    return (w[i] << k) | (w[i + 1] >> (64 - k));
}

// Bits that begin a run of at least `length` ones: the doubling chain of "this bit and the next
// ones are all set", so long runs cost a few steps, not one per bit.
void atLeast(const Words& from, Words& to, int k)
{
    for (int i = 0; i < kWords; ++i)
        to[i] = from[i] & ahead(from, i, k);
    to[kWords] = 0;
}

struct RunCounts {
    std::array<int, 7> atLeast{}; // runs of length >= 1 .. 6 (index 1 .. 6)
    bool longRun = false;         // a run of 26 or more
};

// Runs of ones in the block's bits (padding bits are 0).
RunCounts countRuns(const Words& ones)
{
    RunCounts counts;
    // Run starts: a one whose preceding bit is zero (bit -1 counts as zero).
    Words starts{};
    for (int i = 0; i < kWords; ++i) {
        const std::uint64_t previous = (ones[i] >> 1) | (i > 0 ? ones[i - 1] << 63 : 0);
        starts[i] = ones[i] & ~previous;
    }
    Words level = ones;
    Words next{};
    for (int length = 1; length <= 6; ++length) {
        int n = 0;
        for (int i = 0; i < kWords; ++i)
            n += std::popcount(starts[i] & level[i]);
        counts.atLeast[length] = n;
        if (length < 6) {
            // level(p) = bits p .. p + length - 1 set; add bit p + length.
            for (int i = 0; i < kWords; ++i)
                next[i] = level[i] & ahead(ones, i, length);
            next[kWords] = 0;
            level = next;
        }
    }
    Words a2{}, a4{}, a8{}, a16{}, a24{};
    atLeast(ones, a2, 1);
    atLeast(a2, a4, 2);
    atLeast(a4, a8, 4);
    atLeast(a8, a16, 8);
    for (int i = 0; i < kWords; ++i)
        a24[i] = a16[i] & ahead(a8, i, 16);
    for (int i = 0; i < kWords && !counts.longRun; ++i)
        counts.longRun = (a24[i] & ahead(a2, i, 24)) != 0;
    return counts;
}

bool runsWithinBounds(const RunCounts& counts)
{
    // FIPS 140-2 intervals for runs of length 1, 2, 3, 4, 5 and 6 or more.
    static constexpr int kLow[] = {2315, 1114, 527, 240, 103, 103};
    static constexpr int kHigh[] = {2685, 1386, 723, 384, 209, 209};
    for (int length = 1; length <= 6; ++length) {
        const int exact =
            length < 6 ? counts.atLeast[length] - counts.atLeast[length + 1] : counts.atLeast[6];
        if (exact < kLow[length - 1] || exact > kHigh[length - 1])
            return false;
    }
    return true;
}

} // namespace

FipsBlockResult TestFipsBlock(const std::uint8_t* block)
{
    FipsBlockResult result;
    Words ones{};
    std::array<int, 16> nibbles{};
    for (std::size_t i = 0; i < kFipsBlockBytes; ++i) {
        ones[i / 8] |= std::uint64_t{block[i]} << (56 - 8 * (i % 8));
        nibbles[block[i] >> 4]++;
        nibbles[block[i] & 15]++;
    }
    Words zeros{};
    int setBits = 0;
    for (int i = 0; i < kWords; ++i) {
        setBits += std::popcount(ones[i]);
        const std::uint64_t valid = i < kWords - 1 ? ~std::uint64_t{0} : ~std::uint64_t{0} << 32;
        zeros[i] = ~ones[i] & valid;
    }
    result.monobit = setBits > 9725 && setBits < 10275;

    double squares = 0;
    for (int count : nibbles)
        squares += static_cast<double>(count) * count;
    const double poker = 16.0 / 5000.0 * squares - 5000.0;
    result.poker = poker > 2.16 && poker < 46.17;

    const RunCounts oneRuns = countRuns(ones);
    const RunCounts zeroRuns = countRuns(zeros);
    result.runs = runsWithinBounds(oneRuns) && runsWithinBounds(zeroRuns);
    result.longRun = !oneRuns.longRun && !zeroRuns.longRun;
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
