#pragma once
// Windows-1252, the 8-bit code page of texts and passwords: every byte value maps to one
// character and back, so the desktop program and the command-line tool turn the same typed
// text into the same bytes. Characters outside the code page are refused, never replaced.

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The character that byte b stands for. 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the code page
// leaves unassigned, stand for the C1 controls of the same number, as Windows maps them.
char32_t Win1252ToCodePoint(unsigned char b);

// The byte of character c, or nothing when the code page cannot represent it.
std::optional<unsigned char> Win1252FromCodePoint(char32_t c);

// Decodes one UTF-8 sequence at pos; returns its length, or 0 when it is malformed or cut short
// by the text's end (overlong forms, surrogates and values above U+10FFFF included).
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& c);

// Appends the UTF-8 form of c (a valid code point) to out.
void AppendCodePointUtf8(char32_t c, std::string& out);

// Bytes of the code page as UTF-8 text.
std::string Win1252ToUtf8(std::string_view bytes);

// UTF-8 text as bytes of the code page. False, with out unspecified, when the text is not valid
// UTF-8 or holds a character the code page cannot represent; badPosition (when given) then
// receives the byte offset of the offending sequence in utf8.
bool Utf8ToWin1252(std::string_view utf8, std::string& out, std::size_t* badPosition = nullptr);

} // namespace qm
