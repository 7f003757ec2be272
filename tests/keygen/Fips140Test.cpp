/*
 * Checks TestFipsBlock, the FIPS 140-2 block test, against literalFips, a reference that walks the
 * 20000 bits of a 2500-byte block one at a time and counts set bits, nibble frequencies, runs of
 * each length and the longest run. withRun plants runs of a chosen bit value and length in a copy
 * of a block. The first test compares TestFipsBlock's counts with the reference over fixed, random
 * and planted-run blocks. The second checks the pass and fail verdicts at the bounds of the
 * standard.
 */
#include "keygen/Fips140.h"

#include "KeygenTestSupport.h"
#include "platform/SystemRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The FIPS 140-2 tests as the standard words them, one bit at a time.
struct LiteralFips {
    int setBits = 0;
    double poker = 0;
    // Index k−1 counts runs of length k; index 5 collects runs of six bits and longer.
    std::array<int, 6> oneRuns{};
    std::array<int, 6> zeroRuns{};
    int longestRun = 0;
};

LiteralFips literalFips(const std::uint8_t* block)
{
    LiteralFips f;
    std::array<int, 16> nibbles{};
    for (std::size_t i = 0; i < qm::kFipsBlockBytes; ++i) {
        nibbles[block[i] >> 4]++;
        nibbles[block[i] & 15]++;
    }
    double squares = 0;
    for (int n : nibbles)
        squares += static_cast<double>(n) * n;
    // For 5000 nibbles, X = 16/5000 · Σf² − 5000. An all-zero block has one count of 5000, giving
    // 16/5000 · 25,000,000 − 5000 = 75000.
    f.poker = 16.0 / 5000.0 * squares - 5000.0;
    int run = 0;
    // Starting at −1 makes the first bit always open a run, and close() records nothing while run
    // is still 0.
    int previous = -1;
    auto close = [&] {
        if (run > 0)
            (previous ? f.oneRuns : f.zeroRuns)[std::min(run, 6) - 1]++;
        // The longest run is tracked across both bit values.
        f.longestRun = std::max(f.longestRun, run);
    };
    for (int i = 0; i < 20000; ++i) {
        // Bits are read most significant first: bit 9 is mask 0x40 of byte 1.
        const int bit = (block[i / 8] >> (7 - i % 8)) & 1;
        f.setBits += bit;
        if (bit != previous) {
            close();
            run = 0;
            previous = bit;
        }
        ++run;
    }
    // Closes the last run, which has no following change of bit to end it.
    close();
    return f;
}

// The block with `length` bits from firstBit set to `bit` (those beyond the block's end left out).
Bytes withRun(Bytes block, std::size_t firstBit, std::size_t length, bool bit)
{
    // Bits past the end are dropped. For example, the surrounding run for length 26 at shift 0
    // starts at 19973 and spans 28 bits, so bit 20000 is left out.
    for (std::size_t i = firstBit; i < std::min(firstBit + length, block.size() * 8); ++i) {
        const auto mask = static_cast<std::uint8_t>(0x80u >> (i % 8));
        // Uses the same most-significant-first order as literalFips.
        block[i / 8] = bit ? block[i / 8] | mask : block[i / 8] & ~mask;
    }
    return block;
}

TEST(Fips140Test, ByteTablesCountAsTheBitByBitTests)
{
    Bytes random(qm::kFipsBlockBytes);
    ASSERT_TRUE(qm::FillSystemRandom(random.data(), random.size()));
    Bytes ramp(qm::kFipsBlockBytes);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::uint8_t>(i);
    Bytes alternating(qm::kFipsBlockBytes, 0x55);
    Bytes sparse(qm::kFipsBlockBytes, 0);
    // Every third byte has a single set bit at position i % 8 counted from the low end, which
    // gives long zero runs.
    for (std::size_t i = 0; i < sparse.size(); i += 3)
        sparse[i] = static_cast<std::uint8_t>(1u << (i % 8));

    std::vector<std::pair<std::string, Bytes>> blocks = {
        {"random", random},
        {"rnd: run", qmtest::randomRun(4711, qm::kFipsBlockBytes)},
        {"ramp", ramp},
        {"zeros", Bytes(qm::kFipsBlockBytes, 0)},
        {"ones", Bytes(qm::kFipsBlockBytes, 0xFF)},
        {"alternating", alternating},
        {"sparse", sparse},
    };
    // Runs of ones and zeros of 25 and 26 bits at every offset within a byte, at the block's start
    // and end and in its middle, over random bits and over bits of the other value.
    for (bool bit : {false, true}) {
        // 25 and 26 sit on either side of the long-run limit, where a longest run below 26 passes;
        // 5 and 7 sit on either side of the six-and-longer bucket.
        for (std::size_t length : {std::size_t{5}, std::size_t{7}, std::size_t{16}, std::size_t{25}, std::size_t{26}}) {
            for (std::size_t shift = 0; shift < 8; ++shift) {
                // The run starts shift bits into the block, in its middle, or ends shift bits
                // before its end.
                for (std::size_t first : {shift, 8000 + shift, 20000 - length - shift}) {
                    const std::string name =
                        std::to_string(length) + (bit ? " ones at " : " zeros at ") + std::to_string(first);
                    blocks.emplace_back(name, withRun(random, first, length, bit));
                    blocks.emplace_back(
                        name + " between others",
                        withRun(withRun(random, first == 0 ? 0 : first - 1, length + 2, !bit), first, length, bit));
                }
            }
        }
    }
    for (const auto& [name, block] : blocks) {
        const qm::FipsBlockResult r = qm::TestFipsBlock(block.data());
        const LiteralFips expected = literalFips(block.data());
        EXPECT_EQ(r.setBits, expected.setBits) << name;
        EXPECT_DOUBLE_EQ(r.pokerStatistic, expected.poker) << name;
        EXPECT_EQ(r.oneRuns, expected.oneRuns) << name;
        EXPECT_EQ(r.zeroRuns, expected.zeroRuns) << name;
        // longRun is the pass verdict, so it is true exactly when the longest run is below 26.
        EXPECT_EQ(r.longRun, expected.longestRun < 26) << name << " longest " << expected.longestRun;
    }
}

TEST(Fips140Test, VerdictsAtTheStandardsBounds)
{
    // A random block passes; each fault fails its own test.
    Bytes random(qm::kFipsBlockBytes);
    ASSERT_TRUE(qm::FillSystemRandom(random.data(), random.size()));
    const qm::FipsBlockResult good = qm::TestFipsBlock(random.data());
    const LiteralFips figures = literalFips(random.data());
    // The verdict is compared with the reference figures rather than expected to pass, so a random
    // block that misses 9725 < ones < 10275 by chance still agrees.
    EXPECT_EQ(good.monobit, figures.setBits > 9725 && figures.setBits < 10275);
    EXPECT_EQ(good.poker, figures.poker > 2.16 && figures.poker < 46.17);

    // A run of 26 ones at bit 777 is the shortest run that fails.
    const qm::FipsBlockResult longRun = qm::TestFipsBlock(withRun(random, 777, 26, true).data());
    EXPECT_FALSE(longRun.longRun);
    // An all-zero block has no set bits, a poker value of 75000 and a single zero run of 20000
    // bits, so it fails all four tests.
    const qm::FipsBlockResult zeros = qm::TestFipsBlock(Bytes(qm::kFipsBlockBytes, 0).data());
    EXPECT_FALSE(zeros.monobit);
    EXPECT_FALSE(zeros.poker);
    EXPECT_FALSE(zeros.runs);
    EXPECT_FALSE(zeros.longRun);
}

} // namespace
