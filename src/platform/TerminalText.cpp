/*
 * Converts text between UTF-8 with LF line ends and Windows-1252 with CR LF, one piece at a time,
 * using DecodeUtf8, Win1252FromCodePoint, Win1252ToCodePoint and AppendCodePointUtf8.
 * TerminalToPadText keeps, across pieces, the start of a UTF-8 sequence split at a piece's end,
 * whether the last character was a CR, and the line and column of the next character. Its first
 * refused character stops it for good and records what and where, which DescribeRefusedCharacter
 * turns into a message. PadToTerminalText keeps only a CR whose next byte has not arrived yet.
 * Each direction needs finish after its last piece.
 */
#include "platform/TerminalText.h"

#include "platform/Win1252.h"

#include <algorithm>
#include <cstdio>

namespace qm {

namespace {

// Bytes a UTF-8 sequence takes by its lead byte; 0 for a byte that cannot lead one.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    // Continuation bytes (0x80 to 0xBF) and 0xF8 to 0xFF give 0, so they are never treated as the
    // start of a cut sequence.
    return 0;
}

} // namespace

bool TerminalToPadText::feed(std::string_view piece, std::string& out)
{
    if (m_failed)
        return false;
    // A sequence cut by the last piece's end is completed from this one's start.
    if (!m_carry.empty()) {
        // The carry always starts with a lead byte whose sequence overran the last piece, so need
        // is 1 to 3. A carry of E2 82 has lead length 3, so need is 1.
        const std::size_t need = SequenceLength(static_cast<unsigned char>(m_carry[0])) - m_carry.size();
        const std::size_t taken = std::min(need, piece.size());
        m_carry.append(piece.substr(0, taken));
        piece.remove_prefix(taken);
        // The piece ran out before the sequence was whole. Everything is now in the carry and
        // nothing is emitted yet.
        if (taken < need)
            return true;
        // A moved-from string is left valid but unspecified, so the carry is cleared explicitly
        // before it can receive the next cut sequence.
        const std::string whole = std::move(m_carry);
        m_carry.clear();
        // The completed sequence goes through take like any other text, so line, column and CR
        // tracking continue across the piece boundary. A carried lead followed by a
        // non-continuation byte is refused here.
        if (!take(whole, out))
            return false;
    }
    // Only the last three bytes can start a sequence that runs past the end, since the longest
    // sequence is four bytes.
    const std::size_t lead = piece.size() > 3 ? piece.size() - 3 : 0;
    std::size_t cut = piece.size();
    // The last lead byte whose sequence would run past the end sets the cut. For a piece ending 41
    // E2 82, E2 needs 3 bytes but 2 remain, so the cut falls before E2 and E2 82 become the carry.
    for (std::size_t pos = lead; pos < piece.size(); ++pos) {
        const std::size_t length = SequenceLength(static_cast<unsigned char>(piece[pos]));
        if (length > piece.size() - pos)
            cut = pos;
    }
    // Bytes appended to out before a refusal stay there: on false, out holds the converted text up
    // to the refused character.
    if (!take(piece.substr(0, cut), out))
        return false;
    m_carry.assign(piece.substr(cut));
    return true;
}

// The counters advance only after a character is accepted, so on a refusal m_line and m_column
// point at the refused character itself.
bool TerminalToPadText::take(std::string_view text, std::string& out)
{
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(text, pos, c);
        const auto b = length ? Win1252FromCodePoint(c) : std::nullopt;
        if (!b) {
            // A malformed sequence reports 0, and a decoded character without a byte reports
            // itself. 0 is unambiguous because every code point below 0x80 has a byte.
            m_bad = length ? c : 0;
            m_failed = true;
            return false;
        }
        // m_lastWasCr survives between calls, so a CR ending one piece and an LF starting the next
        // stay one CR LF, with no second CR inserted.
        if (c == U'\n' && !m_lastWasCr)
            out += '\r';
        out += static_cast<char>(*b);
        m_lastWasCr = c == U'\r';
        // Only LF starts a new line. A CR, the inserted one aside, counts as one column like any
        // other character.
        if (c == U'\n') {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
        pos += length;
    }
    return true;
}

bool TerminalToPadText::finish()
{
    // After a refusal, finish keeps answering false.
    if (m_failed)
        return false;
    // A non-empty carry means the text stopped inside a sequence. It is reported as bytes that are
    // not UTF-8, at the line and column where that sequence starts.
    if (!m_carry.empty()) {
        m_bad = 0;
        m_failed = true;
        return false;
    }
    return true;
}

// A CR is held back until the next byte shows whether it begins CR LF, and m_pendingCr carries it
// across pieces. The pieces "a\r" and "\nb" give "a", then "\nb".
void PadToTerminalText::feed(std::string_view piece, std::string& out)
{
    for (const char b : piece) {
        if (m_pendingCr) {
            m_pendingCr = false;
            // CR LF becomes a single LF. The held CR is dropped.
            if (b == '\n') {
                out += '\n';
                continue;
            }
            // The held CR was lone and goes out unchanged. b then falls through and is handled
            // like any byte, so a second CR is held in turn.
            out += '\r';
        }
        if (b == '\r')
            m_pendingCr = true;
        else
            AppendCodePointUtf8(Win1252ToCodePoint(static_cast<unsigned char>(b)), out);
    }
}

// A CR held at the very end can no longer meet an LF, so it is written as a lone CR. Resetting the
// flag lets the converter start a new text.
void PadToTerminalText::finish(std::string& out)
{
    if (m_pendingCr)
        out += '\r';
    m_pendingCr = false;
}

// Builds "line L, column C: " from the converter's state, then either the wording for bytes that
// are not UTF-8 (character 0), or the code point, with the character itself in quotes when it is
// visible.
std::string DescribeRefusedCharacter(const TerminalToPadText& converter)
{
    std::string where =
        "line " + std::to_string(converter.badLine()) + ", column " + std::to_string(converter.badColumn()) + ": ";
    const char32_t c = converter.badCharacter();
    if (c == 0)
        return where + "bytes that are not UTF-8";
    char code[16];
    // %04X pads to at least four hex digits, so values above 0xFFFF print five or six. 16 bytes
    // hold the longest.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    // The character itself, unless it is a control or blank that cannot be seen.
    std::string shown;
    // The excluded ranges are controls, blanks and zero-width or direction characters, which would
    // print as nothing or disturb the line. For them only the code is shown.
    if (c > 0x20 && !(c >= 0x7F && c <= 0xA0) && c != 0x2028 && c != 0x2029 && !(c >= 0x200B && c <= 0x200F)) {
        shown = "'";
        AppendCodePointUtf8(c, shown);
        shown += "' ";
    }
    return where + shown + "(" + code + ")";
}

} // namespace qm
