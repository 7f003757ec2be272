/*
 * Tests that AssembleKey writes a key file from a list of source entries (seeded generator runs,
 * files and system random) in list order, reporting progress at each 8192-byte block through a
 * recorder. The fixture's assemble cuts the annotations that the Format functions add before the
 * entries reach AssembleKey. Other tests cover how failures, stops, extending and creating leave
 * the file, and that the key can never be read as its own source.
 */
#include "keygen/AssembleKey.h"
#include "hooks/SimulatedSystemRandom.h"
#include "keygen/KeySource.h"

#include "KeygenTestSupport.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using qmtest::randomRun;
using qmtest::readFile;
using qmtest::writeFile;
using Bytes = std::vector<std::uint8_t>;

// One progress report reduced to comparable values; the entry is copied into a string so the
// record still holds it after the call.
struct Seen {
    std::int32_t number;
    std::int32_t count;
    std::string entry;
    std::int64_t done;
    std::int64_t total;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print a Seen in failure messages instead of raw bytes.
void PrintTo(const Seen& s, std::ostream* os)
{
    *os << "{" << s.number << "/" << s.count << " '" << s.entry << "' " << s.done << "/" << s.total << "}";
}

struct AssembleKeyTest : ::testing::Test {
    qmtest::TempDir dir;
    std::string key = dir.file("key.pad");
    // Each report the sink receives becomes a Seen in reports; stopAt, set by some tests below,
    // ends the work at that report.
    qmtest::Recorder<qm::AssemblyProgress, Seen> recorder{[](const qm::AssemblyProgress& p) {
        return Seen{p.sourceNumber, p.sourceCount, std::string(p.entry), p.done, p.total};
    }};

    bool assemble(bool extend, const std::vector<std::string>& lines,
                  qm::RandomParameters generator = qm::kBuiltInParameters)
    {
        // The parenthesised counts that the Format functions append are cut before AssembleKey
        // sees the entries.
        return qm::AssembleKey(extend, key, qm::CutAnnotations(lines), generator, recorder.sink());
    }
};

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(AssembleKeyTest, RandomRunsAreTheGeneratorsBytesFromTheirSeed)
{
    // Reports come at the start of each 8192-byte block. A count of 8193 gives reports at 0 and
    // 8192, exactly 8192 gives one at 0, and a count of 0 gives none.
    const struct {
        std::uint32_t seed;
        std::uint32_t count;
        std::vector<std::int64_t> reportedDone;
    } cases[] = {
        {4711, 0, {}},
        {4711, 1, {0}},
        {0, 8192, {0}},
        {19660809, 8192 + 1, {0, 8192}},
        {4294967295u, 3 * 8192, {0, 8192, 16384}},
    };
    for (const auto& c : cases) {
        recorder.reports.clear();
        const std::string entry = qm::FormatRandomSource(c.seed, c.count);
        ASSERT_TRUE(assemble(false, {entry})) << entry;
        EXPECT_EQ(readFile(key), randomRun(c.seed, c.count)) << entry;
        std::vector<Seen> expected;
        for (auto done : c.reportedDone)
            expected.push_back({1, 1, std::string(qm::CutAnnotation(entry)), done, c.count});
        EXPECT_EQ(recorder.reports, expected) << entry;
    }
}

TEST_F(AssembleKeyTest, RandomRunsMatchTheKnownAnswers)
{
    // Each keyRun item gives generator parameters, a seed, a count and the expected bytes in
    // lower-case hex.
    std::ifstream in(QUILLMARK_TEST_DATA "/engine.json");
    ASSERT_TRUE(in) << "engine.json";
    const auto data = nlohmann::json::parse(in);
    ASSERT_FALSE(data.at("keyRun").empty());
    for (const auto& run : data.at("keyRun")) {
        const qm::RandomParameters generator{run.at("mul").get<std::uint32_t>(), run.at("add").get<std::uint32_t>()};
        const auto seed = run.at("seed").get<std::uint32_t>();
        const auto count = run.at("count").get<std::uint32_t>();
        ASSERT_TRUE(assemble(false, {qm::FormatRandomSource(seed, count)}, generator));
        std::string hex;
        // Each byte becomes two hex digits, high nibble first: 0x3a gives "3a".
        for (auto b : readFile(key)) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        EXPECT_EQ(hex, run.at("bytesHex").get<std::string>()) << "seed " << seed;
    }
}

TEST_F(AssembleKeyTest, ConcatenatesSourcesInListOrder)
{
    const Bytes fileBytes = randomRun(99, 20000);
    writeFile(dir.file("src.bin"), fileBytes);
    writeFile(dir.file("empty.bin"), Bytes{});
    const std::string run = qm::FormatRandomSource(5, 100);
    // The empty file adds no bytes but still takes its place as entry 3 with a report at 0 of 0.
    ASSERT_TRUE(assemble(
        false, {"file: " + dir.file("src.bin") + " (20000)", run, "file: " + dir.file("empty.bin") + " (0)", run}));
    EXPECT_EQ(readFile(key), concat({fileBytes, randomRun(5, 100), randomRun(5, 100)}));

    const std::string src = "file: " + dir.file("src.bin");
    const std::string empty = "file: " + dir.file("empty.bin");
    // The 20000-byte file reports at 0, 8192 and 16384, and the two 100-byte runs once each.
    // Numbers count all four entries, the empty one included.
    const std::vector<Seen> expected = {
        {1, 4, src, 0, 20000},        {1, 4, src, 8192, 20000}, {1, 4, src, 16384, 20000},
        {2, 4, "rnd: 5 100", 0, 100}, {3, 4, empty, 0, 0},      {4, 4, "rnd: 5 100", 0, 100},
    };
    EXPECT_EQ(recorder.reports, expected);
}

TEST_F(AssembleKeyTest, ReadsAPathThatContainsBlankParenthesisWhole)
{
    const std::string tricky = dir.file("my (copy) key (1).bin");
    writeFile(tricky, Bytes{1, 2, 3});
    // A decoy at the path before the first " (". Reading it would give {9} instead of {1,2,3}, so
    // only a cut at the last " (" reads the right file.
    writeFile(dir.file("my"), Bytes{9}); // what a cut at the first " (" would read
    ASSERT_TRUE(assemble(false, {"file: " + tricky + " (3)"}));
    EXPECT_EQ(readFile(key), (Bytes{1, 2, 3}));
}

TEST_F(AssembleKeyTest, AMissingSourceFailsAfterWritingTheEntriesBeforeIt)
{
    EXPECT_FALSE(assemble(false, {qm::FormatRandomSource(1, 10), "file: " + dir.file("missing") + " (5)",
                                  qm::FormatRandomSource(2, 10)}));
    // The run before the missing file stays in the key, and the run after it is never written.
    EXPECT_EQ(readFile(key), randomRun(1, 10));
    ASSERT_FALSE(recorder.reports.empty());
    EXPECT_EQ(recorder.reports.back().number, 1); // the entry after the failing one is not reached
}

TEST_F(AssembleKeyTest, ExtendAppendsAndNeedsAnExistingKey)
{
    // Extending without a key fails and does not create one.
    EXPECT_FALSE(assemble(true, {qm::FormatRandomSource(1, 10)}));
    EXPECT_FALSE(std::filesystem::exists(key));

    writeFile(key, Bytes{7, 7});
    ASSERT_TRUE(assemble(true, {qm::FormatRandomSource(1, 10)}));
    EXPECT_EQ(readFile(key), concat({{7, 7}, randomRun(1, 10)}));
}

TEST_F(AssembleKeyTest, CreateReplacesAnExistingKeyAndANewKeyIsPrivate)
{
    ASSERT_TRUE(assemble(false, {qm::FormatRandomSource(3, 10)}));
    struct stat info {};
    ASSERT_EQ(::stat(key.c_str(), &info), 0);
    // A newly created key is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    writeFile(key, randomRun(8, 50000));
    // Creating again cuts the 50000-byte key down to the new 10 bytes.
    ASSERT_TRUE(assemble(false, {qm::FormatRandomSource(3, 10)}));
    EXPECT_EQ(readFile(key), randomRun(3, 10));
}

TEST_F(AssembleKeyTest, AStopKeepsWhatWasWrittenAndIsNoFailure)
{
    // The third report stops the work. The first two blocks of the 40960-byte run are written, the
    // third is not, and the second entry is never started, yet the call succeeds.
    recorder.stopAt = 3;
    ASSERT_TRUE(assemble(false, {qm::FormatRandomSource(4, 5 * 8192), qm::FormatRandomSource(6, 10)}));
    EXPECT_EQ(readFile(key), randomRun(4, 2 * 8192));
    EXPECT_EQ(recorder.reports.size(), 3u);
}

TEST_F(AssembleKeyTest, FailsForAnUnwritableKeyOrAnUnreadableRun)
{
    // These calls pass bare entries and no sink; a folder that does not exist cannot hold the key.
    EXPECT_FALSE(
        qm::AssembleKey(false, dir.file("no/such/folder/key.pad"), {"rnd: 1 5"}, qm::kBuiltInParameters, nullptr));
    writeFile(key, Bytes{1});
    ASSERT_EQ(::chmod(key.c_str(), 0444), 0);
    // A read-only key refuses both extending and creating, and its one byte is kept.
    EXPECT_FALSE(qm::AssembleKey(true, key, {"rnd: 1 5"}, qm::kBuiltInParameters, nullptr));
    EXPECT_FALSE(qm::AssembleKey(false, key, {"rnd: 1 5"}, qm::kBuiltInParameters, nullptr));
    EXPECT_EQ(readFile(key), Bytes{1});

    EXPECT_FALSE(
        qm::AssembleKey(false, dir.file("other.pad"), {"rnd: 1 5", "rnd: seven"}, qm::kBuiltInParameters, nullptr));
    EXPECT_EQ(readFile(dir.file("other.pad")), randomRun(1, 5));
}

TEST_F(AssembleKeyTest, ANonPositiveCountAddsNothing)
{
    // 3000000000 is above 2147483647, so as a signed 32-bit count it would be -1294967296. Neither
    // it nor 0 writes or reports anything.
    ASSERT_TRUE(assemble(false, {qm::FormatRandomSource(1, 3000000000u), qm::FormatRandomSource(2, 0)}));
    EXPECT_TRUE(readFile(key).empty());
    EXPECT_TRUE(recorder.reports.empty());
}

TEST(AssemblyProgressText, FormatsTheRecord)
{
    // 8192 of 100000 is 8.192 %, shown as " 8 %", padded to the width of "100".
    qm::AssemblyProgress p{2, 5, "rnd: 4711 100000", 8192, 100000};
    EXPECT_EQ(qm::FormatAssemblyProgress(p),
              "\nParameter: 2 von 5\n\nOperation: \nrnd: 4711 100000\nBlock: 8192 von 100000 ( 8 %)");
    p.done = 0;
    p.total = 0; // an empty source counts as complete
    EXPECT_EQ(qm::FormatAssemblyProgress(p),
              "\nParameter: 2 von 5\n\nOperation: \nrnd: 4711 100000\nBlock: 0 von 0 (100 %)");
}

} // namespace

namespace {

// The key file named as its own source, by any name that reaches it, is refused before the key is
// opened: creating would first empty it, extending would copy it into itself. A folder holding
// the key gives its other files only.
TEST_F(AssembleKeyTest, TheKeyIsNeverItsOwnSource)
{
    const Bytes pad = randomRun(3, 500);
    const Bytes other = randomRun(4, 20);
    std::filesystem::create_directories(dir.file("folder"));
    writeFile(dir.file("folder/a.bin"), other);
    for (const std::string& name :
         {key, dir.path() + "/./key.pad", dir.file("folder/../key.pad"), dir.file("link.pad"), dir.file("hard.pad")}) {
        for (const bool extend : {false, true}) {
            writeFile(key, pad);
            std::filesystem::remove(dir.file("link.pad"));
            std::filesystem::remove(dir.file("hard.pad"));
            // The links are made again after the key is rewritten, so both point at the key just
            // written.
            std::filesystem::create_symlink(key, dir.file("link.pad"));
            std::filesystem::create_hard_link(key, dir.file("hard.pad"));
            const std::vector<std::string> entries = {"file: " + dir.file("folder/a.bin"), "file: " + name};
            // SourceThatIsTheKey gives back the offending path as written in the entry, without
            // "file: ".
            EXPECT_EQ(qm::SourceThatIsTheKey(entries, key), name);
            EXPECT_FALSE(qm::AssembleKey(extend, key, entries, qm::kBuiltInParameters, {}))
                << name << " extend " << extend;
            // Both creating and extending leave the 500-byte key exactly as it was.
            EXPECT_EQ(readFile(key), pad) << name << " extend " << extend;
        }
    }

    std::filesystem::create_hard_link(key, dir.file("folder/b.pad"));
    std::vector<std::string> folderEntries = {"file: " + dir.file("folder/a.bin") + " (20)",
                                              "file: " + dir.file("folder/b.pad") + " (500)"};
    // DropKeyFile removes the annotated entry that is the key, here b.pad reached by hard link,
    // and keeps a.bin with its count.
    qm::DropKeyFile(folderEntries, key);
    EXPECT_EQ(folderEntries, std::vector<std::string>{"file: " + dir.file("folder/a.bin") + " (20)"});
    // After the drop, extending appends only a.bin's 20 bytes to the 500-byte key.
    ASSERT_TRUE(qm::AssembleKey(true, key, qm::CutAnnotations(folderEntries), qm::kBuiltInParameters, {}));
    EXPECT_EQ(readFile(key), concat({pad, other}));
}

TEST_F(AssembleKeyTest, SystemRandomGivesTheCountInBlocksAndDiffersBetweenRuns)
{
    // 2*8192+5 is 16389; like a random run, the entry carries its count as annotation.
    const std::string entry = qm::FormatSystemSource(2 * 8192 + 5);
    EXPECT_EQ(entry, "sys: 16389 (16389)");
    ASSERT_TRUE(assemble(false, {entry}));
    const Bytes first = readFile(key);
    const std::vector<Seen> expected{
        {1, 1, "sys: 16389", 0, 16389}, {1, 1, "sys: 16389", 8192, 16389}, {1, 1, "sys: 16389", 16384, 16389}};
    EXPECT_EQ(recorder.reports, expected);
    ASSERT_TRUE(assemble(false, {entry}));
    const Bytes second = readFile(key);
    EXPECT_EQ(first.size(), 16389u);
    EXPECT_EQ(second.size(), 16389u);
    // The two runs of system random must not give the same 16389 bytes.
    EXPECT_NE(first, second);
}

TEST_F(AssembleKeyTest, FailuresNameTheirCause)
{
    qm::AssemblyFailure failure = qm::AssemblyFailure::None;
    EXPECT_FALSE(
        qm::AssembleKey(false, key, {"rnd: 1 5", "file: /dev/urandom"}, qm::kBuiltInParameters, nullptr, &failure));
    EXPECT_EQ(failure, qm::AssemblyFailure::NotRegularFile);
    EXPECT_EQ(readFile(key), randomRun(1, 5)); // the device added nothing, and said so

    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(qm::AssembleKey(false, key, {"file: " + fifo}, qm::kBuiltInParameters, nullptr,
                                 &failure)); // does not wait for a writer
    EXPECT_EQ(failure, qm::AssemblyFailure::NotRegularFile);

    qm::SimulateSystemRandomFailure(true);
    EXPECT_FALSE(qm::AssembleKey(false, key, {"rnd: 1 5", "sys: 100"}, qm::kBuiltInParameters, nullptr, &failure));
    // Switched back off at once, because the source seam is process-wide and later tests need the
    // real source.
    qm::SimulateSystemRandomFailure(false);
    EXPECT_EQ(failure, qm::AssemblyFailure::SystemRandom);
    EXPECT_EQ(readFile(key), randomRun(1, 5)); // nothing weaker in its place

    EXPECT_FALSE(
        qm::AssembleKey(false, key, {"file: " + dir.file("missing")}, qm::kBuiltInParameters, nullptr, &failure));
    EXPECT_EQ(failure, qm::AssemblyFailure::Source);
    // A successful call sets failure back to None, replacing Source from the call before.
    EXPECT_TRUE(qm::AssembleKey(false, key, {"sys: 10"}, qm::kBuiltInParameters, nullptr, &failure));
    EXPECT_EQ(failure, qm::AssemblyFailure::None);
}

} // namespace
