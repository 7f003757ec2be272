/*
 * Tests the six-bit text codec at every level: the primitive steps (packing bytes into six-bit
 * values, mapping values to characters and back, unpacking), the line-laid encoder and text
 * decoder built on them, and the streaming decoder. The helpers packToText and fromTextUnpack
 * chain the primitives, so the higher-level functions can be checked against them for many sizes
 * and for text full of stray characters. Worked cases fix the bit order: bytes are packed low bits
 * first. A tail of one or two bytes yields two or three characters, with no padding.
 */
#include "armor/Ascii6.h"
#include "armor/Ascii6Stream.h"
#include "armor/Ascii6Text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The characters of data without line layout, through the two primitive steps.
std::string packToText(const Bytes& data)
{
    // Four values per three bytes plus one spare group covers the two or three values a one- or
    // two-byte tail yields; for 3 bytes this gives 8 slots, of which Pack reports using 4.
    std::vector<std::uint8_t> values(4 * (data.size() / 3 + 1));
    const std::int32_t count = qm::Ascii6Pack(static_cast<std::int32_t>(data.size()), data.data(), values.data());
    std::string text(static_cast<std::size_t>(count), '\0');
    qm::Ascii6ToText(qm::Ascii6Alphabet(), count, values.data(), text.data());
    return text;
}

Bytes fromTextUnpack(const std::string& text)
{
    // Sized for one value per character, the most the text could yield, since characters outside
    // the alphabet produce no value.
    std::vector<std::uint8_t> values(text.size());
    const std::int32_t count =
        qm::Ascii6FromText(qm::Ascii6Reverse(), static_cast<std::int32_t>(text.size()), text.data(), values.data());
    // Three bytes per four values plus a spare group, then cut down to the byte count Unpack
    // returns.
    Bytes bytes(3 * (values.size() / 4 + 1));
    bytes.resize(static_cast<std::size_t>(qm::Ascii6Unpack(count, values.data(), bytes.data())));
    return bytes;
}

Bytes randomBytes(std::size_t size, unsigned seed)
{
    // A fixed seed gives the same bytes on every run, so a failure reported with its size can be
    // reproduced.
    std::mt19937 generator(seed);
    Bytes data(size);
    for (auto& byte : data)
        byte = static_cast<std::uint8_t>(generator());
    return data;
}

TEST(Ascii6Tables, AlphabetAndReverseAgree)
{
    EXPECT_EQ(std::string(qm::Ascii6Alphabet(), 64),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    const std::uint8_t* reverse = qm::Ascii6Reverse();
    int mapped = 0;
    // Every byte value is looked up; 0xFF marks a character outside the alphabet, and each other
    // entry must index back to the same character, so 64 hits make the tables exact inverses.
    for (int c = 0; c < 256; ++c) {
        if (reverse[c] == 0xFF)
            continue;
        ++mapped;
        EXPECT_EQ(static_cast<unsigned char>(qm::Ascii6Alphabet()[reverse[c]]), c);
    }
    EXPECT_EQ(mapped, 64);
}

struct CodecCase {
    Bytes bytes;
    std::string text;
};

class Ascii6Examples : public testing::TestWithParam<CodecCase> {};

// Each case is checked in both directions: bytes to exact text, and that text back to the bytes.
TEST_P(Ascii6Examples, EncodeAndDecodeBack)
{
    EXPECT_EQ(packToText(GetParam().bytes), GetParam().text);
    EXPECT_EQ(fromTextUnpack(GetParam().text), GetParam().bytes);
}

// "abc" is 0x61 0x62 0x63; read as the 24-bit value 0x636261, its six-bit groups from the low end
// are 33, 9, 54, 24, which index to h, J, 2, Y. A lone 0xFF gives 63 and its two leftover high
// bits, 3, hence "/D".
INSTANTIATE_TEST_SUITE_P(Worked, Ascii6Examples,
                         testing::Values(CodecCase{bytesOf("abc"), "hJ2Y"}, CodecCase{bytesOf("ab"), "hJG"},
                                         CodecCase{bytesOf("a"), "hB"}, CodecCase{bytesOf("abcd"), "hJ2YkB"},
                                         CodecCase{Bytes{0, 0, 0}, "AAAA"}, CodecCase{Bytes{0xFF, 0xFF, 0xFF}, "////"},
                                         CodecCase{Bytes{0xFF}, "/D"}, CodecCase{Bytes{0xFF, 0xFF}, "//P"},
                                         CodecCase{Bytes{}, ""}));

TEST(Ascii6Decode, PrimitiveValues)
{
    // abc gives 33, 9, 54, 24; the byte counts of the tails follow from the value counts.
    const Bytes abc = bytesOf("abc");
    std::uint8_t values[4] = {};
    ASSERT_EQ(qm::Ascii6Pack(3, abc.data(), values), 4);
    EXPECT_EQ((Bytes{values, values + 4}), (Bytes{33, 9, 54, 24}));
    // Zero and negative lengths produce no values rather than failing, and Unpack likewise returns
    // 0 for a negative count.
    EXPECT_EQ(qm::Ascii6Pack(0, abc.data(), values), 0);
    EXPECT_EQ(qm::Ascii6Pack(-5, abc.data(), values), 0);
    std::uint8_t out[3] = {};
    EXPECT_EQ(qm::Ascii6Unpack(-1, values, out), 0);
}

struct DecodeCase {
    std::string text;
    Bytes bytes;
};

class Ascii6Damaged : public testing::TestWithParam<DecodeCase> {};

// Damaged text must give the same bytes through the primitives and through DecodeText.
TEST_P(Ascii6Damaged, DecodesAsOneSequence)
{
    EXPECT_EQ(fromTextUnpack(GetParam().text), GetParam().bytes);
    EXPECT_EQ(qm::Ascii6DecodeText(GetParam().text), GetParam().bytes);
}

// "//" gives 63, 63, twelve bits of which only the low eight form the byte 0xFF; in "hJ2Yk" the
// lone 'k' (value 36) becomes the byte 36; line ends and spaces between groups are skipped without
// shifting the grouping.
INSTANTIATE_TEST_SUITE_P(Text, Ascii6Damaged,
                         testing::Values(DecodeCase{"", {}}, DecodeCase{" \r\n\t=*\x80\xff", {}},
                                         // high bits that no encoder sets are dropped
                                         DecodeCase{"//", {0xFF}},
                                         // a lone last value is a byte of its own
                                         DecodeCase{"h", {33}}, DecodeCase{"hJ2Yk", {'a', 'b', 'c', 36}},
                                         DecodeCase{"hJ\r\n2Y\r\n", bytesOf("abc")},
                                         DecodeCase{"  hJ 2Y  ", bytesOf("abc")},
                                         // padded standard Base64 is accepted, with this codec's own bytes
                                         DecodeCase{"YWI=", fromTextUnpack("YWI")}));

TEST(Ascii6Layout, LinesOfFortyWithCrLf)
{
    // Empty input gives no text and no line end.
    EXPECT_EQ(qm::Ascii6EncodeBytes({}), "");

    const Bytes thirty = randomBytes(30, 1);
    // Thirty bytes give exactly 40 characters, one full line, followed by a single CR LF.
    EXPECT_EQ(qm::Ascii6EncodeBytes(thirty), packToText(thirty) + "\r\n");

    const Bytes thirtyOne = randomBytes(31, 2);
    const std::string characters = packToText(thirtyOne);
    // 31 bytes are ten full groups (40 characters) plus one leftover byte (2 characters).
    ASSERT_EQ(characters.size(), 42u);
    EXPECT_EQ(qm::Ascii6EncodeBytes(thirtyOne), characters.substr(0, 40) + "\r\n" + characters.substr(40) + "\r\n");
}

TEST(Ascii6Layout, MatchesPrimitivesForManySizes)
{
    // The line encoder has its own fast path; it must give exactly the primitives' text.
    for (std::size_t size : {1u, 2u, 3u, 29u, 59u, 60u, 61u, 2999u, 3000u, 3001u, 6030u, 10007u}) {
        const Bytes data = randomBytes(size, static_cast<unsigned>(size));
        const std::string characters = packToText(data);
        std::string expected;
        for (std::size_t at = 0; at < characters.size(); at += 40)
            expected += characters.substr(at, 40) + "\r\n";
        const std::string text = qm::Ascii6EncodeBytes(data);
        EXPECT_EQ(text, expected) << size;
        // TextLength must predict the laid-out length, including the two line-end characters of
        // every line.
        EXPECT_EQ(static_cast<std::int64_t>(text.size()), qm::Ascii6TextLength(static_cast<std::int64_t>(size)));
        EXPECT_EQ(qm::Ascii6DecodeText(text), data) << size;
    }
}

TEST(Ascii6Decoder, GroupingIgnoresWherePiecesAreCut)
{
    // Text with stray characters everywhere and a damaged tail; the decoder's fast path must give
    // what the primitives give for the whole text, wherever the pieces are cut.
    const Bytes data = randomBytes(1001, 7);
    const std::string clean = qm::Ascii6EncodeBytes(data);
    std::mt19937 generator(11);
    // The junk includes whitespace, '=', an embedded NUL and high-bit bytes; subtracting one from
    // sizeof drops only the array's terminating NUL.
    const char junkChars[] = " \t\r\n=.-\0\x80\xff";
    const std::string junk(junkChars, sizeof junkChars - 1);
    std::string text;
    for (char c : clean) {
        text += c;
        if (generator() % 7 == 0)
            text += junk[generator() % junk.size()];
    }
    // A trailing 'x' leaves one lone value, so the whole decode has exactly one byte more than the
    // original 1001.
    text += "x";
    const Bytes whole = fromTextUnpack(text);
    ASSERT_EQ(whole.size(), data.size() + 1);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), whole.begin()));
    // Cuts of 1 to 7 split groups at every offset, 41 crosses line ends, and 4000 and 100000
    // exceed the text, so it arrives in one feed.
    for (std::size_t cut : {1u, 2u, 3u, 5u, 7u, 41u, 4000u, 100000u}) {
        qm::Ascii6Decoder decoder;
        // One buffer sized by maxFeedOutput for the whole text lets each feed append at written.
        Bytes pieces(qm::Ascii6Decoder::maxFeedOutput(text.size()));
        std::size_t written = 0;
        for (std::size_t at = 0; at < text.size(); at += cut)
            written += decoder.feed(text.data() + at, std::min(cut, text.size() - at), pieces.data() + written);
        // finish emits what feed held back as a possibly incomplete group, which here includes the
        // byte from the trailing 'x'.
        written += decoder.finish(pieces.data() + written);
        pieces.resize(written);
        EXPECT_EQ(pieces, whole) << cut;
    }
}

} // namespace
