/*
 * Exercises the key check end to end. CheckKeyBytes grades a buffer in each test (entropy,
 * chi-square, mean, serial correlation, FIPS 140, repeated blocks, 0xFF runs, own generator) and
 * overall. CheckKey does the same for a file from an offset and reports progress to a callback
 * that can ask to stop. Fresh system random data must grade Good, each planted fault Bad in the
 * test that shows it, and short keys TooShort where a test needs more bytes. The generator
 * recognizer must find runs of RandomBelow under several parameters, and the lowest states per
 * byte value must bound the scaled draws.
 */
#include "keygen/KeyCheck.h"
#include "keygen/GeneratorRecognition.h"
#include "keygen/KeyCheckText.h"

#include "KeygenTestSupport.h"
#include "platform/SystemRandom.h"
#include "support/SampleBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qm::CheckTest;
using qm::Grade;

Bytes systemRandom(std::size_t size)
{
    Bytes bytes(size);
    // EXPECT rather than ASSERT, because the helper returns a value; a failed fill is recorded and
    // the buffer is still returned.
    EXPECT_TRUE(qm::FillSystemRandom(bytes.data(), bytes.size()));
    return bytes;
}

qm::KeyCheckResult check(const Bytes& bytes)
{
    qm::KeyCheckResult result;
    qm::CheckKeyBytes(bytes.data(), bytes.size(), qm::kBuiltInParameters, result);
    return result;
}

std::string describe(const qm::KeyCheckResult& r)
{
    return qm::FormatKeyCheck(r, qm::EnglishKeyCheckWords());
}

// Good random data is graded suspect about once in a thousand keys (the thresholds' price), so
// one sample could fail by chance; two of three suspect happen a few times in a million runs,
// while a fault in the check makes every sample fail.
TEST(KeyCheckTest, FreshSystemRandomDataIsGood)
{
    for (std::size_t size : {std::size_t{1} << 20, std::size_t{3} << 20}) {
        int good = 0;
        for (int sample = 0; sample < 3; ++sample) {
            const auto r = check(systemRandom(size));
            good += r.overall == Grade::Good;
            if (r.overall != Grade::Good)
                std::cerr << "graded by chance or by a fault:\n" << describe(r);
            // Only whole 2500-byte blocks count: 1 MiB gives 1048576 / 2500 = 419 blocks, and the
            // last 1076 bytes go unused.
            EXPECT_EQ(r.fips.blocks, static_cast<std::int64_t>(size / 2500));
            EXPECT_GE(r.generator.samples, 256);
        }
        // At least two of the three samples must be Good.
        EXPECT_GE(good, 2) << size;
    }
}

TEST(KeyCheckTest, FaultyKeysAreBadInTheTestThatShowsTheFault)
{
    const std::size_t size = std::size_t{1} << 20;
    Bytes ramp(size);
    for (std::size_t i = 0; i < size; ++i)
        ramp[i] = static_cast<std::uint8_t>(i);

    Bytes copied = systemRandom(size);
    // Copies 64 KiB from offset 1000 to offset 500001, which the repeated-block test must find.
    std::copy(copied.begin() + 1000, copied.begin() + 1000 + 65536, copied.begin() + 500001);

    // A short random pattern over and over, as a small file included many times.
    Bytes pattern = systemRandom(size);
    // Each byte from 100 on equals the byte 100 before, so the first 100 random bytes repeat
    // throughout the key.
    for (std::size_t i = 100; i < size; ++i)
        pattern[i] = pattern[i - 100];

    Bytes spent = systemRandom(size);
    // Plants 4096 bytes of 0xFF at offset 300000.
    std::fill(spent.begin() + 300000, spent.begin() + 300000 + 4096, std::uint8_t{0xFF});

    // A pseudo-random run behind some random bytes, as a key made of a file and a rnd: source.
    Bytes mixedSources = systemRandom(size / 2);
    const Bytes run = qmtest::randomRun(12345, size / 2);
    // Random first half, built-in generator run from seed 12345 as the second half.
    mixedSources.insert(mixedSources.end(), run.begin(), run.end());

    const struct {
        const char* name;
        Bytes bytes;
        std::vector<CheckTest> bad;
    } cases[] = {
        {"ramp",
         ramp,
         {CheckTest::ChiSquare, CheckTest::SerialCorrelation, CheckTest::Fips140, CheckTest::RepeatedBlocks}},
        {"constant",
         Bytes(size, 0x41),
         {CheckTest::Entropy, CheckTest::ChiSquare, CheckTest::Mean, CheckTest::SerialCorrelation, CheckTest::Fips140,
          CheckTest::RepeatedBlocks}},
        {"100-byte pattern repeated", pattern, {CheckTest::RepeatedBlocks}},
        {"rnd: run", qmtest::randomRun(19660809, size), {CheckTest::OwnGenerator}},
        {"file then rnd: run", mixedSources, {CheckTest::OwnGenerator}},
        {"64 KiB copied", copied, {CheckTest::RepeatedBlocks}},
        {"0xFF run", spent, {CheckTest::FfRuns}},
    };
    for (const auto& c : cases) {
        const auto r = check(c.bytes);
        EXPECT_EQ(r.overall, Grade::Bad) << c.name << "\n" << describe(r);
        // Every listed test must be Bad; tests not listed may have any grade.
        for (CheckTest test : c.bad)
            EXPECT_EQ(r.grade(test), Grade::Bad) << c.name << " test " << static_cast<int>(test) << "\n" << describe(r);
    }
}

TEST(KeyCheckTest, RepeatAndFfRunAreLocated)
{
    Bytes bytes = systemRandom(1 << 20);
    // Turning 0xFF into 0xFE leaves only the planted 0xFF bytes in each key, so the expected
    // length and offset are exact.
    std::replace(bytes.begin(), bytes.end(), std::uint8_t{0xFF}, std::uint8_t{0xFE});
    std::copy(bytes.begin() + 1000, bytes.begin() + 1000 + 65536, bytes.begin() + 500001);
    const auto r = check(bytes);
    ASSERT_GT(r.repeats.repeats, 0);
    // The second copy lies 500001 − 1000 = 499001 bytes after the first.
    EXPECT_EQ(r.repeats.second - r.repeats.first, 500001 - 1000);

    // 0xFF runs within an eight-byte word, across words, across the pieces the check reads, and
    // at the end of the key (which is no whole word long).
    const struct {
        std::size_t at, length, size;
    } runs[] = {{700002, 20, 1 << 20}, {700003, 3, 1 << 20}, {524990, 21, 1 << 20}, {99990, 9, 100001}};
    for (const auto& run : runs) {
        Bytes key(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(run.size));
        std::fill_n(key.begin() + static_cast<std::ptrdiff_t>(run.at), run.length, std::uint8_t{0xFF});
        // The single 0xFF is a shorter run eight bytes before the planted run, so the result must
        // name the longer run and the start of that run.
        key[run.at - 9] = 0xFF; // a single 0xFF shortly before: a run of one
        const auto found = check(key);
        EXPECT_EQ(found.longestFfRun, static_cast<std::int64_t>(run.length)) << run.at;
        EXPECT_EQ(found.longestFfRunOffset, static_cast<std::int64_t>(run.at)) << run.at;
    }
}

TEST(KeyCheckTest, ShortKeysAreTooShortForTheTestsThatNeedMore)
{
    const struct {
        std::size_t size;
        Grade counts; // entropy and chi-square
        Grade fips;
        Grade overall;
    } cases[] = {
        {0, Grade::TooShort, Grade::TooShort, Grade::TooShort},
        {10, Grade::TooShort, Grade::TooShort, Grade::TooShort},
        {2499, Grade::TooShort, Grade::TooShort, Grade::Good},
        {2560, Grade::Good, Grade::Good, Grade::Good},
    };
    for (const auto& c : cases) {
        const auto r = check(qmtest::SampleBytes(c.size, 3));
        EXPECT_EQ(r.grade(CheckTest::Entropy), c.counts) << c.size;
        EXPECT_EQ(r.grade(CheckTest::ChiSquare), c.counts) << c.size;
        EXPECT_EQ(r.grade(CheckTest::Fips140), c.fips) << c.size;
        EXPECT_EQ(r.overall, c.overall) << c.size << "\n" << describe(r);
    }
}

TEST(KeyCheckTest, FileCheckStartsAtFromAndStops)
{
    qmtest::TempDir dir;
    const std::string path = dir.file("key.pad");
    // From offset 100000 the check sees only the fresh bytes; from 0 it also sees a 100000-byte
    // 0xFF run.
    Bytes bytes(100000, 0xFF); // spent part
    const Bytes fresh = qmtest::SampleBytes(1 << 20, 5);
    bytes.insert(bytes.end(), fresh.begin(), fresh.end());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    qm::KeyCheckResult r;
    ASSERT_TRUE(qm::CheckKey(path, 100000, qm::kBuiltInParameters, r, nullptr));
    EXPECT_EQ(r.from, 100000);
    // The byte count runs from `from` to the end of the file.
    EXPECT_EQ(r.bytes, 1 << 20);
    EXPECT_EQ(r.overall, Grade::Good) << describe(r);
    ASSERT_TRUE(qm::CheckKey(path, 0, qm::kBuiltInParameters, r, nullptr));
    EXPECT_EQ(r.grade(CheckTest::FfRuns), Grade::Bad);

    int reports = 0;
    ASSERT_TRUE(
        qm::CheckKey(path, 0, qm::kBuiltInParameters, r, [&](const qm::KeyCheckProgress&) { return ++reports == 2; }));
    EXPECT_TRUE(r.stopped);
    // A missing file makes CheckKey return false.
    EXPECT_FALSE(qm::CheckKey(dir.file("missing.pad"), 0, qm::kBuiltInParameters, r, nullptr));
}

TEST(GeneratorRecognitionTest, RecoversTheStateUnderAnyParameters)
{
    for (const qm::RandomParameters parameters :
         {qm::kBuiltInParameters, qm::RandomParameters{69069u, 1u}, qm::RandomParameters{2u * 12345u, 7u}}) {
        const qm::GeneratorRecognizer recognizer(parameters);
        for (qm::RandomState seed : {1u, 4711u, 2147483646u}) {
            qm::RandomState state = seed;
            Bytes run;
            for (int i = 0; i < 48; ++i)
                run.push_back(static_cast<std::uint8_t>(qm::RandomBelow(state, 256, parameters)));
            EXPECT_TRUE(recognizer.continuesRun(run.data(), run.size())) << parameters.multiplier << " " << seed;
        }
        const Bytes random = systemRandom(48);
        EXPECT_FALSE(recognizer.continuesRun(random.data(), random.size()));
    }
}

TEST(GeneratorRecognitionTest, LowestStatesBoundTheScaledDraws)
{
    auto byteOf = [](std::uint32_t state) {
        // Scales a state to 0 to 256 as (state · 256 + 1073741823) / 2147483647 in 64 bits, capped
        // at 256.
        const std::uint64_t r = (std::uint64_t{state} * 256 + 1073741823u) / 2147483647u;
        return r >= 256 ? 256 : static_cast<int>(r);
    };
    for (int b = 1; b <= 256; ++b) {
        // For each b from 1 to 256, the state one below LowestStateForByte(b) maps to b − 1, so it
        // is the smallest state that gives b.
        EXPECT_EQ(byteOf(qm::LowestStateForByte(b)), b);
        EXPECT_EQ(byteOf(qm::LowestStateForByte(b) - 1), b - 1);
    }
}

} // namespace
