/*
 * Checks that jumping a random state k steps ahead, through qm::RandomJump::after and
 * qm::JumpOf(...).apply, lands on the same state as k calls of qm::NextRandom, for random
 * multipliers, addends and seeds. It also checks that qm::ScaleToPowerOfTwo<Bits> matches a 64-bit
 * reference that rounds s * 2^Bits / (2^31 - 1) to nearest. The scaling is checked near every
 * rounding edge, on three million sampled states, and on all 2^31 states when QUILLMARK_EXHAUSTIVE
 * is set.
 */
#include "EngineTestSupport.h"

#include "engine/RandomJump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

constexpr std::uint64_t kM = 2147483647u;

std::uint32_t ReferenceBelow(std::uint32_t s, std::uint32_t n)
{
    // Adding kM before dividing by 2 * kM rounds s * n / kM to nearest. For s = 2^30 and n = 8 the
    // quotient is 4; for s = kM the result is exactly n, which the next line folds to 0.
    const std::uint64_t r = (2 * std::uint64_t{s} * n + kM) / (2 * kM);
    return r >= n ? 0 : static_cast<std::uint32_t>(r);
}

TEST(RandomJump, JumpsEqualSingleSteps)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 2000; ++trial) {
        const std::uint32_t multiplier = random(), addend = random();
        const qm::RandomParameters parameters{multiplier, addend};
        const qm::RandomJump jump(parameters);
        const std::uint32_t seed = random();
        qm::RandomState stepped = seed;
        // after(seed, k) must equal the k-th value of a running NextRandom copy for every k up to
        // kMaxSteps.
        for (int k = 1; k <= qm::RandomJump::kMaxSteps; ++k)
            ASSERT_EQ(jump.after(seed, k), qm::NextRandom(stepped, parameters))
                << multiplier << " " << addend << " k " << k;
        // Zero steps hands back the seed with bit 31 cleared.
        EXPECT_EQ(jump.after(seed, 0), seed & 0x7FFFFFFF);
    }
}

TEST(RandomJump, LongJumpsEqualSingleSteps)
{
    std::mt19937 random(9);
    for (int trial = 0; trial < 50; ++trial) {
        const qm::RandomParameters parameters{static_cast<std::uint32_t>(random()),
                                              static_cast<std::uint32_t>(random())};
        const std::uint32_t seed = random();
        qm::RandomState stepped = seed;
        for (std::uint64_t k = 1; k <= 3000; ++k) {
            qm::NextRandom(stepped, parameters);
            ASSERT_EQ(qm::JumpOf(parameters, k).apply(seed), stepped) << "k " << k;
        }
    }
}

template <int Bits>
void ExpectScaleMatches(std::uint32_t s)
{
    ASSERT_EQ(qm::ScaleToPowerOfTwo<Bits>(s), ReferenceBelow(s, 1u << Bits)) << "state " << s << " bits " << Bits;
}

void ExpectAllScalesMatch(std::uint32_t s)
{
    ExpectScaleMatches<0>(s);
    ExpectScaleMatches<3>(s);
    ExpectScaleMatches<5>(s);
    ExpectScaleMatches<8>(s);
}

TEST(RandomJump, ScalingMatchesRoundedMulDiv)
{
    // Around every rounding edge of the ranges the cipher uses, and a large scattered sample.
    for (const std::uint64_t n : {1u, 8u, 32u, 256u})
        for (std::uint64_t v = 0; v <= n; ++v) {
            // edge is the last state whose rounded result is still v. For n = 8 and v = 0 it is
            // 134217727, and 134217728 already gives 1.
            const std::uint64_t edge = ((2 * v + 1) * kM) / (2 * n);
            for (std::uint64_t s = edge > 3 ? edge - 3 : 0; s <= edge + 3 && s <= kM; ++s)
                ExpectAllScalesMatch(static_cast<std::uint32_t>(s));
        }
    std::mt19937 random(8);
    for (int i = 0; i < 3000000; ++i)
        ExpectAllScalesMatch(random() & 0x7FFFFFFF);
}

// Every state below 2^31, against a division-free running reference: quotient and remainder
// of s * n + 2^30 - 1 by 2^31 - 1, advanced by n per state. Takes about ten seconds of CPU,
// so it runs only when QUILLMARK_EXHAUSTIVE is set.
template <int Bits>
void CheckEveryState()
{
    const std::uint64_t n = 1u << Bits;
    std::uint64_t quotient = 0;
    // The running remainder starts at 2^30 - 1, the remainder for state 0, whose quotient is 0.
    std::uint64_t remainder = 0x3FFFFFFF;
    std::uint64_t mismatches = 0;
    for (std::uint32_t s = 0; s <= 0x7FFFFFFFu; ++s) {
        const std::uint32_t expected = quotient >= n ? 0 : static_cast<std::uint32_t>(quotient);
        mismatches += qm::ScaleToPowerOfTwo<Bits>(s) != expected;
        // Each next state adds n, at most 256 and so below kM, so the remainder carries into the
        // quotient at most once per state.
        remainder += n;
        if (remainder >= kM) {
            remainder -= kM;
            ++quotient;
        }
        if (s == 0x7FFFFFFFu)
            break;
    }
    EXPECT_EQ(mismatches, 0u) << "bits " << Bits;
}

TEST(RandomJump, ScalingMatchesOnEveryState)
{
    // Only whether the variable is present counts, not its value.
    if (!std::getenv("QUILLMARK_EXHAUSTIVE"))
        GTEST_SKIP() << "set QUILLMARK_EXHAUSTIVE=1 to check all 2^31 states";
    CheckEveryState<3>();
    CheckEveryState<5>();
    CheckEveryState<8>();
}

} // namespace
