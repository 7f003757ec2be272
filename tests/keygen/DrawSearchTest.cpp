/*
 * Checks StatesOfByteDraw, which gives the 31-bit generator states whose byte draw yields a value.
 * Also checks DrawSearch::find, which skips ahead to the first draw landing in any of up to
 * kMaxRanges such ranges. Both are compared against drawing with RandomBelow one step at a time.
 */
#include "keygen/DrawSearch.h"

#include "KeygenTestSupport.h"
#include "keygen/LocalRandom.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

// Every range starts at the first state of its value and ends just before the next value's first.
TEST(StatesOfByteDraw, MatchRandomBelowAtEveryBoundary)
{
    for (int v = 0; v < 256; ++v) {
        const qm::StateRange range = qm::StatesOfByteDraw(static_cast<std::uint8_t>(v));
        const qm::RandomState first = range.start;
        // States are 31 bits wide, so the range end is masked and may wrap past 0x7FFFFFFF back to
        // 0.
        const qm::RandomState last = (range.start + range.width - 1) & 0x7FFFFFFFu;
        EXPECT_EQ(qm::LocalRandom::scale(first, 256), v);
        EXPECT_EQ(qm::LocalRandom::scale(last, 256), v);
        // The states just outside each range must scale to another value, so no range stops short
        // of its value's states or runs into a neighbour's.
        EXPECT_NE(qm::LocalRandom::scale((first - 1) & 0x7FFFFFFFu, 256), v);
        EXPECT_NE(qm::LocalRandom::scale((last + 1) & 0x7FFFFFFFu, 256), v);
    }
    std::uint64_t total = 0;
    for (int v = 0; v < 256; ++v)
        total += qm::StatesOfByteDraw(static_cast<std::uint8_t>(v)).width;
    // 256 widths summing to 2^31, with each range exact at both edges, mean every state lies in
    // exactly one range.
    EXPECT_EQ(total, std::uint64_t{1} << 31); // the ranges cover every state once
}

// The bulk search against drawing one after the other: same value, same state afterwards.
TEST(DrawSearch, FindsTheFirstWantedDrawAsDrawingOneByOneWould)
{
    std::mt19937 pick(5);
    for (const qm::RandomParameters parameters : {qm::kBuiltInParameters, qm::RandomParameters{69069, 1}}) {
        const qm::DrawSearch search(parameters);
        for (int trial = 0; trial < 300; ++trial) {
            std::set<std::uint8_t> wanted;
            // Set sizes cycle from 1 to kMaxRanges across trials.
            const std::size_t count = 1 + trial % qm::DrawSearch::kMaxRanges;
            while (wanted.size() < count)
                wanted.insert(static_cast<std::uint8_t>(pick()));
            if (trial % 50 == 0)
                wanted = {0}; // the range that wraps around
            std::vector<qm::StateRange> ranges;
            for (const std::uint8_t v : wanted)
                ranges.push_back(qm::StatesOfByteDraw(v));

            const qm::RandomState start = pick() & 0x7FFFFFFFu;
            qm::RandomState expectedState = start;
            int expected = -1;
            // Reference: draw until a wanted value comes, keeping the state after that draw.
            do
                expected = qm::RandomBelow(expectedState, 256, parameters);
            while (!wanted.count(static_cast<std::uint8_t>(expected)));

            qm::RandomState state = start;
            EXPECT_EQ(search.find(state, ranges.data(), ranges.size()), expected) << trial;
            EXPECT_EQ(state, expectedState) << trial;
        }
    }
}

TEST(DrawSearch, ReportsAGeneratorThatNeverReachesTheRanges)
{
    const qm::DrawSearch search({1, 0}); // the state never changes
    const qm::StateRange ranges[] = {qm::StatesOfByteDraw(7)};
    qm::RandomState state = 0x40000000; // draws 128, for ever
    // -1 reports that no draw ever lands in the ranges, instead of searching for ever.
    EXPECT_EQ(search.find(state, ranges, 1), -1);
    qm::RandomState inRange = ranges[0].start;
    // A state inside the range of 7 gives 7 at once, since each draw keeps it there.
    EXPECT_EQ(search.find(inRange, ranges, 1), 7);
}

} // namespace
