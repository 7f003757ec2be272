#include "platform/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Whole, and cut at every place (also inside a UTF-8 sequence and between CR and LF): the same
// bytes, so a stream converts the same in pieces of any size.
TEST(TerminalText, BothWaysGiveTheSameBytesWhereverThePiecesAreCut)
{
    const std::string terminal =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC\nzwei\r\ndrei\rvier\xC2\x81";
    const std::string pad =
        "Gr\xFC\xDF"
        "e \x80\r\nzwei\r\ndrei\rvier\x81";
    for (std::size_t cut = 0; cut <= terminal.size(); ++cut) {
        SCOPED_TRACE(cut);
        qm::TerminalToPadText toPad;
        std::string bytes;
        ASSERT_TRUE(toPad.feed(std::string_view(terminal).substr(0, cut), bytes));
        ASSERT_TRUE(toPad.feed(std::string_view(terminal).substr(cut), bytes));
        ASSERT_TRUE(toPad.finish());
        EXPECT_EQ(bytes, pad);
    }
    // Back, CR LF becomes the terminal's LF; every byte comes back as it was sent.
    const std::string back =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC\nzwei\ndrei\rvier\xC2\x81";
    for (std::size_t cut = 0; cut <= pad.size(); ++cut) {
        SCOPED_TRACE(cut);
        qm::PadToTerminalText toTerminal;
        std::string text;
        toTerminal.feed(std::string_view(pad).substr(0, cut), text);
        toTerminal.feed(std::string_view(pad).substr(cut), text);
        toTerminal.finish(text);
        EXPECT_EQ(text, back);
    }
    qm::PadToTerminalText lone;
    std::string text;
    lone.feed("end\r", text);
    lone.finish(text);
    EXPECT_EQ(text, "end\r");
}

TEST(TerminalText, RefusalNamesTheCharacterAndWhereItStands)
{
    qm::TerminalToPadText toPad;
    std::string bytes;
    EXPECT_TRUE(toPad.feed("eins\nzw\xCE", bytes));
    EXPECT_FALSE(toPad.feed("\xA9 drei", bytes));
    EXPECT_EQ(qm::DescribeRefusedCharacter(toPad), "line 2, column 3: '\xCE\xA9' (U+03A9)");
    EXPECT_FALSE(toPad.finish());

    qm::TerminalToPadText cut;
    EXPECT_TRUE(cut.feed("ab\xE2\x82", bytes));
    EXPECT_FALSE(cut.finish());
    EXPECT_EQ(qm::DescribeRefusedCharacter(cut), "line 1, column 3: bytes that are not UTF-8");
}

} // namespace
