/*
 * Checks qm::RandomBelow and qm::NextRandom against the shared known-answer table and a 64-bit
 * round-to-nearest reference, on sampled states and around every rounding edge. It also checks
 * that power-of-two ranges split the states evenly and that a range of one still advances the
 * state. Sequences are shown to depend only on the low 31 bits of the seed and on the parameters.
 * BelowOfState pins RandomBelow to one exact state, so each case can name it.
 */
#include "EngineTestSupport.h"

#include "engine/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using qm::RandomBelow;
using qm::RandomState;

constexpr std::uint64_t kM = 2147483647u; // 2^31 - 1

// MulDiv(s, n, 2^31 - 1) as a plain 64-bit rounding to nearest (the divisor is odd, so no ties),
// with the one out-of-range result n folded to 0.
std::int32_t ReferenceBelow(std::uint32_t s, std::int32_t n)
{
    // For s = 2^30 and n = 256 this is (2^39 + kM) / (2^32 - 2), which is 128, as NamedStates
    // expects.
    const std::uint64_t r = (2 * std::uint64_t{s} * static_cast<std::uint64_t>(n) + kM) / (2 * kM);
    return r >= static_cast<std::uint64_t>(n) ? 0 : static_cast<std::int32_t>(r);
}

// With multiplier 1 and addend 0 a step keeps the state, so RandomBelow scales exactly the given state.
std::int32_t BelowOfState(std::uint32_t s, std::int32_t n)
{
    RandomState state = s;
    return RandomBelow(state, n, {1, 0});
}

// Even the largest range keeps 2 * s * n below 2^64 in the reference.
const std::int32_t kRanges[] = {1, 2, 3, 8, 32, 100, 256, 1000, 8192, 65537, 1 << 20, 0x7FFFFFFF};

TEST(Random, KnownAnswers)
{
    // Each row gives mul, add, seed, n, result and nextState; both the returned value and the
    // state left behind are compared.
    for (const auto& row : qmtest::KnownAnswers().at("randomBelow")) {
        const qm::RandomParameters parameters{row.at("mul").get<std::uint32_t>(), row.at("add").get<std::uint32_t>()};
        RandomState state = row.at("seed").get<std::uint32_t>();
        EXPECT_EQ(RandomBelow(state, row.at("n"), parameters), row.at("result").get<std::int32_t>()) << row.dump();
        EXPECT_EQ(state, row.at("nextState").get<std::uint32_t>()) << row.dump();
    }
}

TEST(Random, BelowMatchesRoundedMulDivOnSampledStates)
{
    // A full-period generator walks the states in a scattered order.
    RandomState walker = 12345;
    for (int i = 0; i < 400000; ++i) {
        const std::uint32_t s = qm::NextRandom(walker, qm::kBuiltInParameters);
        for (const std::int32_t n : kRanges)
            ASSERT_EQ(BelowOfState(s, n), ReferenceBelow(s, n)) << "state " << s << " n " << n;
    }
}

TEST(Random, BelowMatchesRoundedMulDivAtEveryHalfStepBoundary)
{
    for (const std::int32_t n : {1, 3, 8, 32, 100, 256, 8192}) {
        for (std::uint64_t v = 0; v <= static_cast<std::uint64_t>(n); ++v) {
            // The rounding changes where s * n / M crosses v + 1/2.
            const std::uint64_t edge = ((2 * v + 1) * kM) / (2 * static_cast<std::uint64_t>(n));
            for (std::uint64_t s = edge > 2 ? edge - 2 : 0; s <= edge + 2 && s <= 0x7FFFFFFFu; ++s)
                ASSERT_EQ(BelowOfState(static_cast<std::uint32_t>(s), n),
                          ReferenceBelow(static_cast<std::uint32_t>(s), n))
                    << "state " << s << " n " << n;
        }
    }
}

TEST(Random, PowerOfTwoRangesSplitTheStatesEvenly)
{
    for (const std::int32_t n : {8, 32, 256}) {
        // half is 2^30 / n, half a step of the scaled range counted in states. For n = 8 it is
        // 2^27, so state 2^27 - 1 gives 0 and 2^27 gives 1.
        const std::uint32_t half = (1u << 30) / static_cast<std::uint32_t>(n);
        EXPECT_EQ(BelowOfState(half - 1, n), 0);
        // From 2^31 - half up to 2^31 - 1 the rounding reaches n and folds to 0. So 0 owns half
        // the states at each end, and every other value owns 2 * half.
        EXPECT_EQ(BelowOfState(0x80000000u - half, n), 0) << "top half-step folds to 0";
        EXPECT_EQ(BelowOfState(0x80000000u - half - 1, n), n - 1);
        for (std::int32_t v = 1; v < n; ++v) {
            EXPECT_EQ(BelowOfState((2 * v - 1) * half, n), v);
            EXPECT_EQ(BelowOfState((2 * v + 1) * half - 1, n), v);
        }
    }
}

TEST(Random, NamedStates)
{
    for (const std::int32_t n : kRanges) {
        EXPECT_EQ(BelowOfState(0, n), 0);
        // State 2^31 - 1 scales to exactly n, which folds to 0.
        EXPECT_EQ(BelowOfState(0x7FFFFFFFu, n), 0);
    }
    EXPECT_EQ(BelowOfState(1u << 30, 256), 128);
    EXPECT_EQ(BelowOfState(1u << 30, 8), 4);
}

TEST(Random, RangeOfOneStillAdvances)
{
    RandomState state = 99;
    RandomState twin = 99;
    for (int i = 0; i < 100; ++i) {
        // Range one always gives 0, yet the state must step exactly as NextRandom steps the twin.
        EXPECT_EQ(RandomBelow(state, 1, qm::kBuiltInParameters), 0);
        EXPECT_EQ(state, qm::NextRandom(twin, qm::kBuiltInParameters));
    }
}

TEST(Random, SequencesDependOnSeedBitsAndParametersOnly)
{
    auto run = [](RandomState state, qm::RandomParameters parameters = qm::kBuiltInParameters) {
        std::vector<std::uint32_t> values;
        for (int i = 0; i < 50; ++i)
            values.push_back(qm::NextRandom(state, parameters));
        return values;
    };
    EXPECT_EQ(run(5), run(5u + 0x80000000u)) << "bit 31 of a seed is ignored";

    // Interleaving with another state changes nothing.
    const auto alone = run(7);
    RandomState a = 7, other = 1;
    // Stepping other before and after each call must leave a on the same sequence it follows
    // alone.
    for (std::size_t i = 0; i < alone.size(); ++i) {
        qm::NextRandom(other, qm::kBuiltInParameters);
        EXPECT_EQ(qm::NextRandom(a, qm::kBuiltInParameters), alone[i]);
        qm::NextRandom(other, qm::kBuiltInParameters);
    }

    const auto defaults = run(5);
    EXPECT_NE(run(5, {69069, 1}), defaults);
}

} // namespace
