/*
 * Checks that qm::PrintableText passes ordinary text and well-formed multi-byte UTF-8 through
 * unchanged, while it turns control bytes and malformed UTF-8 into backslash-x escapes, one escape
 * per byte.
 */
#include "platform/PrintableText.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintableTextTest, ControlsAndBrokenUtf8AreEscapedTheRestStays)
{
    // Each case pairs raw input with the exact expected output. Escapes use two lowercase hex
    // digits per byte, and a backslash already in the text stays single.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x94\x91",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x94\x91"},
        {"a\\b", "a\\b"},
        {"\x1b]0;owned\x07x\x1b[2J", "\\x1b]0;owned\\x07x\\x1b[2J"},
        {"line\nbreak\r\t", "line\\x0abreak\\x0d\\x09"},
        {std::string("nul\0!", 5), "nul\\x00!"},
        {"del\x7f", "del\\x7f"},
        {"csi\xC2\x9B"
         "2J nbsp\xC2\xA0",
         "csi\\xc2\\x9b2J nbsp\xC2\xA0"}, // C1 CSI escaped, U+00A0 kept
        {"raw\x9B"
         "2J",
         "raw\\x9b2J"},
        {"cut\xE2\x82", "cut\\xe2\\x82"},
        {"overlong\xC0\xAF surrogate\xED\xA0\x80", "overlong\\xc0\\xaf surrogate\\xed\\xa0\\x80"},
    };
    // The expected text is streamed as the failure message, so a mismatch names its own case.
    for (const auto& c : cases)
        EXPECT_EQ(qm::PrintableText(c.text), c.shown) << c.shown;
}

} // namespace
