/*
 * Tests the file-level encoder and decoder against the in-memory text functions, each test using
 * its own temporary folder. They cover line layout, groups split across lines and across reads,
 * stray characters, a damaged tail, empty input and large round trips. They also cover the
 * refusals: a missing input, an unwritable folder, a device as output, and any output name that
 * reaches the input file itself. Each refusal must leave no output or leave the input unchanged.
 */
#include "armor/Ascii6File.h"
#include "armor/Ascii6Text.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qmtest::readFile;
using qmtest::writeFile;

Bytes randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    Bytes data(size);
    for (auto& byte : data)
        byte = static_cast<std::uint8_t>(generator());
    return data;
}

std::string asText(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

class Ascii6FileTest : public testing::Test {
protected:
    // Declared before the three paths because members initialize in declaration order and each
    // path is built from dir.
    qmtest::TempDir dir;
    const std::string plain = dir.file("plain.bin");
    const std::string armored = dir.file("plain.bin.asc");
    const std::string decoded = dir.file("~plain.bin");
};

TEST_F(Ascii6FileTest, EncodesBlocksIntoFullLines)
{
    for (std::size_t size : {3000u, 3001u}) {
        const Bytes data = randomBytes(size, 3);
        writeFile(plain, data);
        ASSERT_TRUE(qm::Ascii6EncodeFile(plain, armored));
        const std::string text = asText(readFile(armored));
        EXPECT_EQ(text, qm::Ascii6EncodeBytes(data));
        // 100 full lines for 3000 bytes; one more of 2 characters for 3001
        const std::size_t lines = size == 3000 ? 100 : 101;
        // 3000 bytes make 4000 characters, 100 lines of 40 plus CR LF (42 each); 3001 adds 2
        // characters and a CR LF, 4 more.
        EXPECT_EQ(text.size(), 100 * 42 + (lines - 100) * 4) << size;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    }
}

TEST_F(Ascii6FileTest, DecodesBlockTailsLikeOnePiece)
{
    // 4002 alphabet characters with CR LF after every 40: one block of 4000 and a tail of 2.
    const Bytes data = randomBytes(3001, 4);
    const std::string text = qm::Ascii6EncodeBytes(data);
    writeFile(armored, text);
    ASSERT_TRUE(qm::Ascii6DecodeFile(armored, decoded));
    EXPECT_EQ(readFile(decoded), data);

    // The same characters with a group split over two lines: 3999 of them up front.
    std::string unwrapped;
    for (char c : text)
        if (c != '\r' && c != '\n')
            unwrapped += c;
    ASSERT_EQ(unwrapped.size(), 4002u);
    // 3999 is 999 groups and three characters, so the break falls inside the thousandth group and
    // the decoder must rejoin it across the line end.
    writeFile(armored, unwrapped.substr(0, 3999) + "\r\n" + unwrapped.substr(3999));
    ASSERT_TRUE(qm::Ascii6DecodeFile(armored, decoded));
    EXPECT_EQ(readFile(decoded), data);
}

TEST_F(Ascii6FileTest, IgnoresCharactersOutsideTheAlphabetAnywhere)
{
    // Large enough to take several reads, with stray characters shifting the groups across them.
    const Bytes data = randomBytes(400001, 5);
    std::string messy = "\r\n\r\n   ";
    const std::string clean = qm::Ascii6EncodeBytes(data);
    // Junk follows the first character and every 97th after it, and since 97 is not a multiple of
    // four its place within the groups keeps shifting.
    for (std::size_t at = 0; at < clean.size(); ++at) {
        messy += clean[at];
        if (at % 97 == 0)
            messy += "\t= \x80\xff.";
    }
    while (!messy.empty() && (messy.back() == '\n' || messy.back() == '\r'))
        messy.pop_back(); // a last line without line end
    writeFile(armored, messy);
    ASSERT_TRUE(qm::Ascii6DecodeFile(armored, decoded));
    EXPECT_EQ(readFile(decoded), data);
}

TEST_F(Ascii6FileTest, DamagedTailDecodesToOneMoreByte)
{
    writeFile(armored, std::string("hJ2Y\r\nk\r\n"));
    ASSERT_TRUE(qm::Ascii6DecodeFile(armored, decoded));
    // 'k' is value 36, a lone last value that becomes the byte 36 after "abc".
    EXPECT_EQ(readFile(decoded), (Bytes{'a', 'b', 'c', 36}));
}

TEST_F(Ascii6FileTest, EmptyInputGivesEmptyOutput)
{
    writeFile(plain, Bytes{});
    // The stale content shows that the output is replaced, not left in place, even when the input
    // is empty.
    writeFile(armored, std::string("stale"));
    ASSERT_TRUE(qm::Ascii6EncodeFile(plain, armored));
    EXPECT_TRUE(readFile(armored).empty());
    writeFile(decoded, std::string("stale"));
    ASSERT_TRUE(qm::Ascii6DecodeFile(armored, decoded));
    EXPECT_TRUE(readFile(decoded).empty());
}

TEST_F(Ascii6FileTest, RoundTripIsByteIdentical)
{
    // Sizes include one- and two-byte tails, the 30 bytes of one line, and sizes large enough to
    // need many reads.
    for (std::size_t size : {1u, 2u, 29u, 30u, 31u, 2999u, 9001u, 192000u, 192001u, 500002u}) {
        const Bytes data = randomBytes(size, static_cast<unsigned>(size));
        writeFile(plain, data);
        ASSERT_TRUE(qm::Ascii6EncodeFile(plain, armored));
        ASSERT_TRUE(qm::Ascii6DecodeFile(armored, decoded));
        EXPECT_EQ(readFile(decoded), data) << size;
    }
}

TEST_F(Ascii6FileTest, MissingInputFailsAndCreatesNoOutput)
{
    EXPECT_FALSE(qm::Ascii6EncodeFile(dir.file("missing"), armored));
    EXPECT_FALSE(std::filesystem::exists(armored));
    EXPECT_FALSE(qm::Ascii6DecodeFile(dir.file("missing"), decoded));
    EXPECT_FALSE(std::filesystem::exists(decoded));
}

TEST_F(Ascii6FileTest, UnwritableOutputFails)
{
    writeFile(plain, randomBytes(10, 6));
    // Mode 0555 lets the folder be read and entered but not written, so no output can be created
    // inside it.
    ASSERT_EQ(::mkdir(dir.file("locked").c_str(), 0555), 0);
    EXPECT_FALSE(qm::Ascii6EncodeFile(plain, dir.file("locked/out.asc")));
    EXPECT_FALSE(qm::Ascii6DecodeFile(plain, dir.file("locked/out.bin")));
}

// A device at the output's name is neither written through nor replaced (a full disk is shown
// with injected faults in the reliability tests).
TEST_F(Ascii6FileTest, DeviceAtTheOutputNameIsRefused)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    writeFile(plain, randomBytes(100, 8));
    EXPECT_FALSE(qm::Ascii6EncodeFile(plain, "/dev/full"));
    writeFile(armored, std::string("hJ2Y"));
    EXPECT_FALSE(qm::Ascii6DecodeFile(armored, "/dev/full"));
    // The device must still be a character device afterwards, not replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST_F(Ascii6FileTest, NeverWritesOverItsOwnInput)
{
    const Bytes data = randomBytes(100, 9);
    writeFile(plain, data);
    ASSERT_EQ(::link(plain.c_str(), dir.file("hardlink").c_str()), 0);
    ASSERT_EQ(::symlink(plain.c_str(), dir.file("symlink").c_str()), 0);
    // Five names for the input: itself, with "./", through the parent folder, a hard link and a
    // symbolic link, each of which must be recognised as the same file in both directions.
    for (const std::string& output :
         {plain, dir.path() + "/./plain.bin",
          dir.path() + "/../" + std::filesystem::path(dir.path()).filename().string() + "/plain.bin",
          dir.file("hardlink"), dir.file("symlink")}) {
        EXPECT_FALSE(qm::Ascii6EncodeFile(plain, output)) << output;
        EXPECT_FALSE(qm::Ascii6DecodeFile(plain, output)) << output;
        EXPECT_EQ(readFile(plain), data) << output;
    }
}

} // namespace
