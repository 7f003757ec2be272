/*
 * Tests EliminateRepetitions, which rewrites a key file in 8192-byte blocks so that no byte
 * repeats one of the window-size bytes before it. Each repeat is replaced with fresh draws from
 * the generator. A plain in-memory model gives the expected bytes and final state. Further tests
 * cover window limits, block boundaries, progress reports, stops, failing files and a generator
 * that cannot leave the window.
 */
#include "keygen/EliminateRepetitions.h"

#include "KeygenTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>

namespace {

using qmtest::randomRun;
using qmtest::readFile;
using qmtest::writeFile;
using Bytes = std::vector<std::uint8_t>;
using Block = std::pair<std::int64_t, std::int32_t>; // block start, window size

// The elimination as the plain scan over a window of recent bytes, to compare the file operation with.
Bytes eliminationModel(Bytes bytes, std::int32_t w, qm::RandomState& state)
{
    // The window starts as w zeros, so zeros among the first w bytes are redrawn too. With w 0 the
    // window stays empty and nothing changes.
    std::deque<std::uint8_t> window(static_cast<std::size_t>(w), 0);
    for (auto& b : bytes) {
        // Redraws until the byte is absent from the window.
        while (std::find(window.begin(), window.end(), b) != window.end())
            b = static_cast<std::uint8_t>(qm::RandomBelow(state, 256, qm::kBuiltInParameters));
        if (w > 0) {
            window.pop_front();
            window.push_back(b);
        }
    }
    return bytes;
}

// Bytes with many repeats: values from a small alphabet, runs of zeros and equal neighbours.
Bytes repetitiveBytes(std::size_t size)
{
    Bytes bytes = randomRun(11, size);
    // Every seventh byte is 0 and the rest fall in 0..39, so repeats within a short window are
    // common.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = i % 7 == 0 ? 0 : static_cast<std::uint8_t>(bytes[i] % 40);
    return bytes;
}

bool hasRepeatWithin(const Bytes& bytes, std::size_t span)
{
    // Flags two equal bytes fewer than span positions apart. With span used+1 that is any repeat
    // within the window.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        for (std::size_t j = i + 1; j < bytes.size() && j < i + span; ++j)
            if (bytes[i] == bytes[j])
                return true;
    return false;
}

struct EliminateRepetitionsTest : ::testing::Test {
    qmtest::TempDir dir;
    std::string key = dir.file("key.pad");
    qmtest::Recorder<qm::EliminationProgress, Block> recorder{[](const qm::EliminationProgress& p) {
        return Block{p.blockStart, p.windowSize};
    }};
};

TEST_F(EliminateRepetitionsTest, LeavesNoRepeatWithinTheWindow)
{
    const struct {
        std::int32_t setting;
        std::int32_t used;
    } cases[] = {{0, 0},     {1, 1},     {64, 64},   {128, 128}, {129, 129},  {247, 247},
                 {248, 248}, {254, 254}, {255, 255}, {256, 255}, {1000, 255}, {-5, 255}};
    const Bytes original = repetitiveBytes(9000);
    // Settings that come to the same window size share one model run.
    std::map<std::int32_t, std::pair<Bytes, qm::RandomState>> models; // by window size used
    for (const auto& c : cases) {
        writeFile(key, original);
        // Each case starts from the same seed, so its draws match the model's.
        qm::RandomState state = 19660809;
        ASSERT_TRUE(qm::EliminateRepetitions(key, c.setting, state, qm::kBuiltInParameters, nullptr)) << c.setting;
        const Bytes result = readFile(key);
        ASSERT_EQ(result.size(), original.size()) << c.setting;
        if (!models.count(c.used)) {
            qm::RandomState modelState = 19660809;
            models[c.used].first = eliminationModel(original, c.used, modelState);
            models[c.used].second = modelState;
        }
        EXPECT_EQ(result, models[c.used].first) << c.setting;
        EXPECT_EQ(state, models[c.used].second) << c.setting;

        EXPECT_FALSE(hasRepeatWithin(result, static_cast<std::size_t>(c.used) + 1)) << c.setting;
        const Bytes head(result.begin(), result.begin() + c.used);
        // The first used bytes hold no zero because the window starts filled with zeros.
        EXPECT_EQ(std::count(head.begin(), head.end(), 0), 0) << c.setting;
        if (c.used == 0) {
            EXPECT_EQ(result, original);
        }
    }
}

TEST_F(EliminateRepetitionsTest, AFullWindowHoldsEveryByteValueOnceInEvery256Bytes)
{
    writeFile(key, Bytes(3000, 0));
    qm::RandomState state = 1;
    ASSERT_TRUE(qm::EliminateRepetitions(key, 255, state, qm::kBuiltInParameters, nullptr));
    const Bytes result = readFile(key);
    // With 255, the window plus the new byte make 256 distinct values, so every 256-byte stretch
    // holds each value once. Starts step by 97 to sample many offsets.
    for (std::size_t start = 0; start + 256 <= result.size(); start += 97)
        EXPECT_EQ(std::set<std::uint8_t>(result.begin() + start, result.begin() + start + 256).size(), 256u) << start;
}

TEST_F(EliminateRepetitionsTest, ACleanFileStaysAsItIsAndCostsNoDraw)
{
    Bytes clean(10000);
    for (std::size_t i = 0; i < clean.size(); ++i)
        clean[i] = static_cast<std::uint8_t>(i % 255 + 1);
    writeFile(key, clean);
    qm::RandomState state = 77;
    ASSERT_TRUE(qm::EliminateRepetitions(key, 254, state, qm::kBuiltInParameters, nullptr));
    EXPECT_EQ(readFile(key), clean);
    EXPECT_EQ(state, 77u);
}

TEST_F(EliminateRepetitionsTest, TheWindowCarriesOverTheBlockBoundary)
{
    Bytes bytes(8192 + 100);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 2 ? 1 : 2;
    // Index 8191 is odd and holds 1. Setting index 8192 to 1 too puts the only repeat across the
    // block boundary, where window 1 must still see it.
    bytes[8192] = bytes[8191];
    writeFile(key, bytes);
    qm::RandomState state = 3;
    ASSERT_TRUE(qm::EliminateRepetitions(key, 1, state, qm::kBuiltInParameters, nullptr));
    const Bytes result = readFile(key);
    EXPECT_EQ(Bytes(result.begin(), result.begin() + 8192), Bytes(bytes.begin(), bytes.begin() + 8192));
    EXPECT_NE(result[8192], result[8191]);
    EXPECT_NE(state, 3u);
}

TEST_F(EliminateRepetitionsTest, ReportsEveryBlockWithTheReducedWindow)
{
    writeFile(key, Bytes(2 * 8192 + 5, 9));
    qm::RandomState state = 3;
    ASSERT_TRUE(qm::EliminateRepetitions(key, 1000, state, qm::kBuiltInParameters, recorder.sink()));
    // 16389 bytes give reports at each block start (0, 8192 and 16384) and one more at the end
    // (16389). The window of 1000 shows as 255.
    EXPECT_EQ(recorder.reports, (std::vector<Block>{{0, 255}, {8192, 255}, {16384, 255}, {16389, 255}}));

    recorder.reports.clear();
    writeFile(key, Bytes{});
    ASSERT_TRUE(qm::EliminateRepetitions(key, 64, state, qm::kBuiltInParameters, recorder.sink()));
    // An empty file still gets one report at 0.
    EXPECT_EQ(recorder.reports, (std::vector<Block>{{0, 64}}));
    EXPECT_TRUE(readFile(key).empty());
}

TEST_F(EliminateRepetitionsTest, AStopKeepsTheRewrittenBlocksAndIsNoFailure)
{
    const Bytes original(3 * 8192, 0);
    writeFile(key, original);
    // The second report stops the work before the second block is rewritten, so only the first
    // 8192 bytes change.
    recorder.stopAt = 2;
    qm::RandomState state = 3;
    ASSERT_TRUE(qm::EliminateRepetitions(key, 64, state, qm::kBuiltInParameters, recorder.sink()));
    const Bytes result = readFile(key);
    EXPECT_FALSE(hasRepeatWithin(Bytes(result.begin(), result.begin() + 8192), 65));
    EXPECT_EQ(Bytes(result.begin() + 8192, result.end()), Bytes(original.begin() + 8192, original.end()));
}

TEST_F(EliminateRepetitionsTest, FailsForMissingOrReadOnlyKeys)
{
    qm::RandomState state = 8;
    EXPECT_FALSE(qm::EliminateRepetitions(dir.file("missing.pad"), 64, state, qm::kBuiltInParameters, nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.pad")));
    writeFile(key, Bytes(100, 0));
    ASSERT_EQ(::chmod(key.c_str(), 0444), 0);
    EXPECT_FALSE(qm::EliminateRepetitions(key, 64, state, qm::kBuiltInParameters, nullptr));
    EXPECT_EQ(readFile(key), Bytes(100, 0));
    // A failed call leaves both the key and the state unchanged.
    EXPECT_EQ(state, 8u);
}

TEST_F(EliminateRepetitionsTest, AGeneratorStuckInTheWindowFailsInsteadOfHanging)
{
    const qm::RandomParameters stuck{1, 0}; // the state never changes, so every draw gives the same byte
    const Bytes clean = {1, 2, 3};
    Bytes bytes = clean;
    // The fourth byte, 0, meets the window's starting zeros and needs a draw that the stuck
    // generator cannot vary.
    bytes.resize(8192 + 10, 0);
    writeFile(key, bytes);
    qm::RandomState state = 5;
    EXPECT_FALSE(qm::EliminateRepetitions(key, 64, state, stuck, nullptr));
    EXPECT_EQ(readFile(key), bytes); // the block being worked on is not written

    // A repeat that the fixed draw can replace still works.
    writeFile(key, Bytes{7, 7});
    EXPECT_TRUE(qm::EliminateRepetitions(key, 1, state, stuck, nullptr));
    // The second 7 is replaced by the one value the stuck state draws. The state stays the same,
    // so drawing once more here gives that value.
    EXPECT_EQ(readFile(key), (Bytes{7, static_cast<std::uint8_t>(qm::RandomBelow(state, 256, stuck))}));

    // The same for a large window, and for a full one whose only free value the state never draws.
    writeFile(key, bytes);
    EXPECT_FALSE(qm::EliminateRepetitions(key, 200, state, stuck, nullptr));
    EXPECT_EQ(readFile(key), bytes);
    Bytes full(256);
    for (std::size_t i = 0; i < 255; ++i)
        full[i] = static_cast<std::uint8_t>(i + 1);
    full[255] = 1; // in the window, with only 0 free
    writeFile(key, full);
    state = 0x40000000; // draws 128
    // The window holds 1..255 and 128 lies in it, so no draw can reach the free value 0.
    EXPECT_FALSE(qm::EliminateRepetitions(key, 255, state, stuck, nullptr));
    EXPECT_EQ(readFile(key), full);
}

TEST(EliminationProgressText, FormatsTheRecord)
{
    const qm::EliminationProgress p{8192, 16389, 255, "/keys/a.pad"};
    EXPECT_EQ(qm::FormatEliminationProgress(p),
              "\nSchlüsseldatei: /keys/a.pad\n\nFenstergrösse: 255 Bytes\n\nBlock: 8192 von 16389 (50 %)");
    EXPECT_EQ(qm::FormatEliminationProgress({0, 0, 64, "k"}),
              "\nSchlüsseldatei: k\n\nFenstergrösse: 64 Bytes\n\nBlock: 0 von 0 (100 %)");
}

} // namespace
