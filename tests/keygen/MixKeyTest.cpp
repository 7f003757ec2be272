/*
 * Compares MixKey, which permutes a key file in place, with mixModel, an in-memory model. In each
 * pass a window of w bytes slides in steps of w/2, and inside each window `exchanges` pairs of
 * positions are drawn from the shared state and swapped. Progress reports are recorded as (pass,
 * window start) through a Recorder, which can also ask for a stop. Tests cover the drawn
 * permutation, reproducibility and continuation of the state, edge parameters, a stop after two
 * windows, and failures that leave file and state untouched.
 */
#include "keygen/MixKey.h"

#include "KeygenTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <tuple>

namespace {

using qmtest::randomRun;
using qmtest::readFile;
using qmtest::writeFile;
using Bytes = std::vector<std::uint8_t>;
using Window = std::tuple<std::int32_t, std::int64_t>; // pass, window start

// The mixing as a plain in-memory model, to compare the file operation with.
Bytes mixModel(Bytes bytes, int passes, std::int32_t w, std::int32_t exchanges, qm::RandomState& state)
{
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (int p = 0; p < passes; ++p) {
        // Windows overlap by half. For 10000 bytes with w = 8192 they start at 0, 4096 and 8192,
        // and the last holds 1808 bytes.
        for (std::int64_t start = 0; start < size; start += w / 2) {
            const auto m = static_cast<std::int32_t>(std::min<std::int64_t>(w, size - start));
            // m is zero only when w is zero, since start < size; such a window gets no draws.
            if (m == 0)
                break;
            for (int e = 0; e < exchanges; ++e) {
                const auto i = qm::RandomBelow(state, m, qm::kBuiltInParameters);
                // i then j, drawn from one state, so the file operation must draw in the same
                // order. When i equals j the swap does nothing.
                const auto j = qm::RandomBelow(state, m, qm::kBuiltInParameters);
                std::swap(bytes[start + i], bytes[start + j]);
            }
            // With w = 1, w/2 is 0 and start would never advance, so each pass stops after one
            // window. Its m of 1 makes every draw 0, so the file stays the same but the state
            // advances.
            if (w / 2 == 0)
                break;
        }
    }
    return bytes;
}

struct MixKeyTest : ::testing::Test {
    qmtest::TempDir dir;
    std::string key = dir.file("key.pad");
    // Passes are reported from 1, as the expected windows show.
    qmtest::Recorder<qm::MixProgress, Window> recorder{[](const qm::MixProgress& p) {
        return Window{p.pass, p.windowStart};
    }};
};

TEST_F(MixKeyTest, PermutesTheWindowsAsDrawn)
{
    const Bytes original = randomRun(1, 10000);
    writeFile(key, original);
    qm::RandomState state = 4711;
    ASSERT_TRUE(qm::MixKey(key, 2, 8192, 16384, state, qm::kBuiltInParameters, recorder.sink()));

    const Bytes mixed = readFile(key);
    qm::RandomState modelState = 4711;
    EXPECT_EQ(mixed, mixModel(original, 2, 8192, 16384, modelState));
    EXPECT_EQ(state, modelState); // the state continues where the draws stopped
    EXPECT_EQ(recorder.reports, (std::vector<Window>{{1, 0}, {1, 4096}, {1, 8192}, {2, 0}, {2, 4096}, {2, 8192}}));

    Bytes sortedBefore = original, sortedAfter = mixed;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    // Equal sorted bytes mean the mix is a permutation.
    EXPECT_EQ(sortedAfter, sortedBefore);
    EXPECT_NE(mixed, original);
}

TEST_F(MixKeyTest, RepeatsForTheSameStateAndContinuesTheSequence)
{
    const Bytes original = randomRun(2, 5000);
    qm::RandomState first = 99;
    writeFile(key, original);
    // nullptr is accepted for the progress sink.
    ASSERT_TRUE(qm::MixKey(key, 1, 1024, 100, first, qm::kBuiltInParameters, nullptr));
    const Bytes once = readFile(key);

    qm::RandomState again = 99;
    writeFile(key, original);
    ASSERT_TRUE(qm::MixKey(key, 1, 1024, 100, again, qm::kBuiltInParameters, nullptr));
    EXPECT_EQ(readFile(key), once);
    EXPECT_EQ(again, first);

    writeFile(key, original);
    // `again` now holds the state left by the last run, so a different mix follows.
    ASSERT_TRUE(qm::MixKey(key, 1, 1024, 100, again, qm::kBuiltInParameters, nullptr)); // the advanced state
    EXPECT_NE(readFile(key), once);
}

TEST_F(MixKeyTest, EdgeParameters)
{
    const struct {
        const char* name;
        std::size_t size;
        std::int32_t passes, window, exchanges;
        std::vector<Window> windows;
        bool unchanged;
        bool stateUnchanged;
    } cases[] = {
        {"no passes", 3000, 0, 8192, 16384, {}, true, true},
        {"no exchanges", 3000, 1, 2048, 0, {{1, 0}, {1, 1024}, {1, 2048}}, true, true},
        {"empty file", 0, 4, 8192, 16384, {}, true, true},
        {"file within half a window", 4096, 2, 8192, 10, {{1, 0}, {2, 0}}, false, false},
        {"one-byte window", 3000, 2, 1, 10, {{1, 0}, {2, 0}}, true, false},
        {"zero window", 3000, 2, 0, 10, {{1, 0}, {2, 0}}, true, true},
        {"huge window", 3000, 1, 2147483647, 10, {{1, 0}}, false, false},
    };
    for (const auto& c : cases) {
        recorder.reports.clear();
        const Bytes original = randomRun(3, c.size);
        writeFile(key, original);
        qm::RandomState state = 5;
        ASSERT_TRUE(qm::MixKey(key, c.passes, c.window, c.exchanges, state, qm::kBuiltInParameters, recorder.sink()))
            << c.name;
        EXPECT_EQ(recorder.reports, c.windows) << c.name;
        EXPECT_EQ(readFile(key) == original, c.unchanged) << c.name;
        // A state still at 5 shows that no draw happened.
        EXPECT_EQ(state == 5u, c.stateUnchanged) << c.name;
        qm::RandomState modelState = 5;
        EXPECT_EQ(readFile(key), mixModel(original, c.passes, c.window, c.exchanges, modelState)) << c.name;
    }
}

TEST_F(MixKeyTest, AStopKeepsTheMixedWindowsAndIsNoFailure)
{
    const Bytes original = randomRun(4, 20000);
    writeFile(key, original);
    // The second report asks to stop, and MixKey still returns true.
    recorder.stopAt = 2;
    qm::RandomState state = 6;
    ASSERT_TRUE(qm::MixKey(key, 3, 8192, 1000, state, qm::kBuiltInParameters, recorder.sink()));
    EXPECT_EQ(recorder.reports.size(), 2u);
    const Bytes mixed = readFile(key);
    EXPECT_NE(Bytes(mixed.begin(), mixed.begin() + 8192), Bytes(original.begin(), original.begin() + 8192));
    // Everything from 8192 on stays as it was, so the window at 4096, whose report asked for the
    // stop, is left unmixed.
    EXPECT_EQ(Bytes(mixed.begin() + 8192, mixed.end()), Bytes(original.begin() + 8192, original.end()));
}

TEST_F(MixKeyTest, FailsForMissingOrReadOnlyKeysAndNegativeWindows)
{
    qm::RandomState state = 7;
    EXPECT_FALSE(qm::MixKey(dir.file("missing.pad"), 1, 8192, 10, state, qm::kBuiltInParameters, nullptr));
    // A missing key is not created by the attempt.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.pad")));

    const Bytes original = randomRun(5, 100);
    writeFile(key, original);
    EXPECT_FALSE(qm::MixKey(key, 1, -2, 10, state, qm::kBuiltInParameters, nullptr));
    ASSERT_EQ(::chmod(key.c_str(), 0444), 0);
    EXPECT_FALSE(qm::MixKey(key, 1, 8192, 10, state, qm::kBuiltInParameters, nullptr));
    EXPECT_EQ(readFile(key), original);
    // The failed calls leave both the file and the state as they were.
    EXPECT_EQ(state, 7u);
}

TEST(MixProgressText, FormatsTheRecord)
{
    // 4096 of 10000 blocks is 40.96 %, printed as 41 %.
    const qm::MixProgress p{2, 4, 4096, 10000, 8192, 16384, "/keys/a.pad"};
    EXPECT_EQ(qm::FormatMixProgress(p),
              "\nSchlüsseldatei: /keys/a.pad\nFenstergröße: 8192 Bytes\nAnzahl Vertauschungen: "
              "16384\nDurchlauf: 2 von 4\nBlock: 4096 von 10000 (41 %)");
}

} // namespace
