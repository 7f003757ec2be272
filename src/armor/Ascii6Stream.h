#pragma once
// Block-wise ASCII-6-bit encoding into the line layout, and decoding of text that arrives in pieces.
// Shared by the whole-file conversion and the in-memory helpers so both give the same text.

#include <cstddef>
#include <cstdint>

namespace qm {

// Bytes that encode to exactly one full line.
inline constexpr std::int32_t kAscii6LineBytes = 30;

// Length of the laid-out text for byteCount bytes: the characters plus CR LF after every line of
// 40 and after a shorter last line. 0 for no bytes.
std::int64_t Ascii6TextLength(std::int64_t byteCount);

// Encodes count bytes into laid-out text and returns the number of characters written
// (Ascii6TextLength(count)). Every piece but the last of a stream must be a multiple of
// kAscii6LineBytes bytes, so that lines never break at a piece boundary.
std::size_t Ascii6EncodeLines(const std::uint8_t* bytes, std::int32_t count, char* text);

// Decodes text given in any number of pieces; characters outside the alphabet are skipped and
// values that do not yet make a group of four are carried into the next piece, so the bytes never
// depend on where the pieces were cut.
class Ascii6Decoder {
public:
    // Room that feed() needs in out for count characters.
    static constexpr std::size_t maxFeedOutput(std::size_t count) { return (count + 3) / 4 * 3; }

    // Decodes all complete groups so far into out; returns the number of bytes written.
    std::size_t feed(const char* text, std::size_t count, std::uint8_t* out);
    // Decodes the carried tail of 1 to 3 values as the end of the data (at most 2 bytes).
    std::size_t finish(std::uint8_t* out);

private:
    std::uint8_t m_group[4] = {};
    std::int32_t m_carried = 0;
};

} // namespace qm
