/*
 * Checks RunGeneratorTest through a recorder that turns each progress report into hits, draws and
 * set bits. A generator that covers the whole range ends on its own after one sweep. One stuck on
 * a single value, or one that never hits, keeps going until the recorder stops it. The file also
 * checks CountSetBits and the text of a report.
 */
#include "keygen/GeneratorTest.h"

#include "KeygenTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Report = std::tuple<std::uint32_t, std::uint32_t, std::uint64_t>; // hits, draws, set bits

struct RunGeneratorTestTest : ::testing::Test {
    // Each report is cut down to the three counters compared below, so a whole run's progress can
    // be checked as one plain vector.
    qmtest::Recorder<qm::GeneratorTestProgress, Report> recorder{[](const qm::GeneratorTestProgress& p) {
        return Report{p.hits, p.draws, p.setBits};
    }};
};

TEST_F(RunGeneratorTestTest, AFullPeriodEndsAfterOneSweep)
{
    qm::RandomState state = 0;
    ASSERT_TRUE(qm::RunGeneratorTest(state, qm::kBuiltInParameters, recorder.sink()));
    // One report comes per 1000 hits, so 16777 reports bring the last one to 16777000 hits, the
    // count the next lines expect.
    ASSERT_EQ(recorder.reports.size(), 16777u);
    const auto [hits, draws, setBits] = recorder.reports.back();
    EXPECT_EQ(hits, 16777000u);
    EXPECT_EQ(setBits, 16777000u);
    EXPECT_GT(draws, hits);
    EXPECT_EQ(std::get<0>(recorder.reports.front()), 1000u);
}

TEST_F(RunGeneratorTestTest, AStuckGeneratorRunsUntilCancelled)
{
    // Exactly three reports are expected, so the run ends at the recorder's request after the
    // third; a generator stuck at 0 would otherwise never finish.
    recorder.stopAt = 3;
    qm::RandomState state = 0;
    ASSERT_TRUE(qm::RunGeneratorTest(state, {1, 0}, recorder.sink())); // every draw gives 0
    EXPECT_EQ(recorder.reports, (std::vector<Report>{{1000, 999, 1}, {2000, 1999, 1}, {3000, 2999, 1}}));
}

TEST_F(RunGeneratorTestTest, AGeneratorThatNeverHitsCanStillBeCancelled)
{
    recorder.stopAt = 1;
    qm::RandomState state = 0;
    ASSERT_TRUE(qm::RunGeneratorTest(state, {0, qm::kGeneratorTestRange}, recorder.sink())); // every draw gives 2^24
    ASSERT_EQ(recorder.reports.size(), 1u);
    // 2147483647 is 2^31−1 draws without a single hit, and a report still comes, so even this run
    // can be stopped.
    EXPECT_EQ(recorder.reports[0], (Report{0, 2147483647u, 0}));
}

TEST(CountSetBits, CountsBitsAndComparesBytes)
{
    const struct {
        std::vector<std::uint8_t> bytes;
        std::uint64_t bits;
        bool allEqual;
    } cases[] = {
        {{}, 0, true},
        {{255, 255, 255}, 24, true},
        {{255, 0, 255}, 16, false},
        {{0x01, 0x80, 0x0F, 0xF0, 0x55}, 1 + 1 + 4 + 4 + 4, false},
    };
    for (const auto& c : cases) {
        // Starting at 99 shows the count is assigned, not added on to: the empty case must bring
        // it back to 0.
        std::uint64_t bits = 99;
        EXPECT_EQ(qm::CountSetBits(c.bytes.data(), c.bytes.size(), 255, bits), c.allEqual);
        EXPECT_EQ(bits, c.bits);
    }
}

TEST(GeneratorTestText, FormatsTheReport)
{
    EXPECT_EQ(qm::FormatGeneratorTestProgress({16777000, 2147352575u, 16777000}),
              "Random-Test: [0 - 16777216[\n16777000 Treffer von 2147352575\nnBits = 16777000 of 16777216");
}

} // namespace
