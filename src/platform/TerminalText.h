#pragma once
// Text between a terminal and the pad: the terminal speaks UTF-8 with its own line ends (LF), the
// pad's text is Windows-1252 with CR LF, as the editor writes it. Both directions take the text in
// pieces of any size, so a stream of any length passes in bounded memory.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// UTF-8 to the pad's text: every character to its Windows-1252 byte, every LF that does not
// follow a CR to CR LF (CR LF and a lone CR stay as they are).
class TerminalToPadText {
public:
    // Appends the bytes of piece to out. False at the first character that the code page cannot
    // hold or that is not valid UTF-8; the converter then takes nothing more.
    bool feed(std::string_view piece, std::string& out);
    // The end of the text: false when it ends inside a UTF-8 sequence.
    bool finish();

    // Where the refused character stands, counted from 1 (lines by LF, columns in characters),
    // and the character (0 for bytes that are not UTF-8).
    std::int64_t badLine() const { return m_line; }
    std::int64_t badColumn() const { return m_column; }
    char32_t badCharacter() const { return m_bad; }

private:
    bool take(std::string_view text, std::string& out);

    std::string m_carry; // the start of a sequence cut by the piece's end
    bool m_lastWasCr = false;
    bool m_failed = false;
    std::int64_t m_line = 1;
    std::int64_t m_column = 1;
    char32_t m_bad = 0;
};

// The pad's text to UTF-8: every byte to its character, every CR LF to LF (a lone CR or LF stays).
class PadToTerminalText {
public:
    void feed(std::string_view piece, std::string& out);
    void finish(std::string& out);

private:
    bool m_pendingCr = false;
};

// The message for a refused character: "line 2, column 7: 'Ω' (U+03A9)" or, for bytes that are
// not UTF-8, "line 2, column 7: bytes that are not UTF-8".
std::string DescribeRefusedCharacter(const TerminalToPadText& converter);

} // namespace qm
