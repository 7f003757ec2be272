/*
 * Tests the conversions between Windows-1252 bytes and UTF-8. Win1252ToUtf8 maps each byte to one
 * code point. Utf8ToWin1252 converts back and reports the byte offset of the first character it
 * refuses. Win1252FromCodePoint and Win1252ToCodePoint do the same lookup for single characters.
 * The bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the C1 controls of the same value, which lets
 * all 256 bytes round-trip.
 */
#include "platform/Win1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Win1252, EveryByteRoundTripsThroughUtf8)
{
    std::string all;
    // Builds every byte value from 0 to 255, in order.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string back;
    ASSERT_TRUE(qm::Utf8ToWin1252(qm::Win1252ToUtf8(all), back));
    EXPECT_EQ(back, all);
}

TEST(Win1252, MapsTheHighRangeLikeWindows)
{
    struct Case {
        unsigned char byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x80, "\u20AC"}, {0x81, "\u0081"}, {0x8A, "\u0160"}, {0x8D, "\u008D"}, {0x8F, "\u008F"},
        {0x90, "\u0090"}, {0x93, "\u201C"}, {0x9D, "\u009D"}, {0x9F, "\u0178"}, {0xA0, "\u00A0"},
        {0xC4, "\u00C4"}, {0xDF, "\u00DF"}, {0xFC, "\u00FC"}, {0xFF, "\u00FF"}, {0x41, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(qm::Win1252ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
        std::string bytes;
        ASSERT_TRUE(qm::Utf8ToWin1252(c.utf8, bytes));
        EXPECT_EQ(bytes, std::string(1, static_cast<char>(c.byte)));
    }
}

TEST(Win1252, RefusesWhatItCannotRepresentAndBrokenUtf8)
{
    struct Case {
        std::string utf8;
        std::size_t badPosition;
    };
    const Case cases[] = {
        {"ab\u0100", 2},         // Latin Extended-A outside the code page
        {"\u0080", 0},           // C1 control whose byte is the euro sign
        {"x\u2028", 1},          // line separator
        {"\xF0\x9F\x94\x91", 0}, // a character beyond the basic plane
        {"ok\x80", 2},           // stray continuation byte
        {"\xC3", 0},             // sequence cut short
        {"\xC1\x81", 0},         // overlong form of 'A'
        {"\xED\xA0\x80", 0},     // surrogate
        {"\xC3\xA4\xE2\x82", 2}, // valid umlaut, then a cut euro sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string bytes;
        // 99 is a position no case expects, so a position that was never set fails the check.
        std::size_t bad = 99;
        EXPECT_FALSE(qm::Utf8ToWin1252(c.utf8, bytes, &bad));
        // The position is a byte offset into the UTF-8 input; for example, it is 2 for the cut
        // euro sign after a two-byte umlaut.
        EXPECT_EQ(bad, c.badPosition);
    }
}

TEST(Win1252, CodePointLookupRefusesGaps)
{
    EXPECT_EQ(qm::Win1252FromCodePoint(U'\u20AC'), 0x80);
    EXPECT_EQ(qm::Win1252FromCodePoint(U'\u009D'), 0x9D);
    // U+0080 has no byte of its own, because 0x80 belongs to the euro sign, and the same holds for
    // U+009F; both lookups come back empty.
    EXPECT_FALSE(qm::Win1252FromCodePoint(U'\u0080'));
    EXPECT_FALSE(qm::Win1252FromCodePoint(U'\u009F'));
    EXPECT_FALSE(qm::Win1252FromCodePoint(U'\uFFFD'));
    EXPECT_EQ(qm::Win1252ToCodePoint(0x9E), U'\u017E');
}

} // namespace
