/*
 * Maps between Windows-1252 bytes and Unicode code points, and converts between the code page and
 * UTF-8. Bytes 0x00 to 0x7F and 0xA0 to 0xFF stand for the code point of the same value. Only 0x80
 * to 0x9F go through kHighControls, indexed by the byte minus 0x80. The reverse direction tests
 * the identity ranges first and then scans the table. DecodeUtf8 and AppendCodePointUtf8 are the
 * UTF-8 halves, used by the whole-string converters here and by TerminalText's streaming
 * converters.
 */
#include "platform/Win1252.h"

#include <array>
#include <cstdint>

namespace qm {

namespace {

// The characters of 0x80 .. 0x9F; the five unassigned bytes keep their C1 control.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

} // namespace

// Uses 1 to 4 bytes by the code point's size: the lead byte carries the top bits and each
// following byte six more. U+00E9 is below 0x800, giving 0xC0|(0xE9>>6)=0xC3 and
// 0x80|(0xE9&0x3F)=0xA9. Nothing is checked, so the caller must pass a valid code point.
void AppendCodePointUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& c)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // pos must lie inside text: the lead byte is read without a bound check.
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // c starts with the lead's payload bits. min is the smallest code point that needs this
        // length, used below to reject overlong forms.
        length = 2, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // The sequence is cut short by the end of the text.
    if (text.size() - pos < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        // Each following byte must have the form 10xxxxxx and adds its low six bits. For E2 82 AC,
        // c goes 0x2, then 0x82, then 0x20AC.
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // C0 80 decodes to 0, below min 0x80, so it is refused as overlong. F4 90 80 80 decodes to
    // 0x110000, above the limit. ED A0 80 decodes to 0xD800, a surrogate.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

char32_t Win1252ToCodePoint(unsigned char b)
{
    // The table index is the byte minus 0x80. Every other byte equals its own code point.
    if (b >= 0x80 && b <= 0x9F)
        return kHighControls[b - 0x80];
    return b;
}

std::optional<unsigned char> Win1252FromCodePoint(char32_t c)
{
    // Code points equal to their byte are answered at once. Anything else must match one of the 32
    // table entries. 0x20AC matches index 0 and gives 0x80, while U+0080 matches no entry and
    // gives nothing.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::string Win1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // The reservation is only a hint. Bytes from 0x80 up take two or three UTF-8 bytes, so a text
    // rich in them grows past it and the string reallocates.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char b : bytes)
        AppendCodePointUtf8(Win1252ToCodePoint(static_cast<unsigned char>(b)), out);
    return out;
}

bool Utf8ToWin1252(std::string_view utf8, std::string& out, std::size_t* badPosition)
{
    // out is emptied first. On failure it holds the bytes converted before the refused sequence.
    out.clear();
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(utf8, pos, c);
        // A malformed sequence (length 0) and an unrepresentable character both end the
        // conversion. For "aΩ", badPosition receives 1.
        const auto b = length ? Win1252FromCodePoint(c) : std::nullopt;
        if (!b) {
            if (badPosition)
                *badPosition = pos;
            return false;
        }
        out += static_cast<char>(*b);
        pos += length;
    }
    return true;
}

} // namespace qm
