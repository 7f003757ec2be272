#pragma once
// The ASCII-6-bit codec: bytes to printable text over the Base64 alphabet, but with the program's
// own bit order (six bits at a time from the low end of a little-endian 24-bit group) and no
// padding. Standard Base64 gives other text and must not be used in its place.

#include <cstdint>

namespace qm {

// Characters per line of ASCII-6-bit text; every line, the last one included, ends with CR LF.
inline constexpr std::int32_t Ascii6LineLength = 40;

// 64 characters indexed by a 6-bit value: A-Z, a-z, 0-9, '+', '/'.
const char* Ascii6Alphabet();
// 256 entries indexed by an unsigned character: its value 0..63, or 0xFF outside the alphabet.
const std::uint8_t* Ascii6Reverse();

// All counts below: a count of 0 or less produces nothing. The caller gives the output room.

// Splits bytes into 6-bit values: 4 per full group of 3 bytes, 2 for a tail of 1, 3 for a tail of 2.
// Writes at most 4 * ceil(count / 3) values; returns how many.
std::int32_t Ascii6Pack(std::int32_t count, const std::uint8_t* bytes, std::uint8_t* values);

// Joins 6-bit values into bytes: 3 per full group of 4 values, 1 for a tail of 1 or 2, 2 for a tail
// of 3 (high bits that no encoder sets are dropped). Writes at most 3 * ceil(count / 4) bytes.
std::int32_t Ascii6Unpack(std::int32_t count, const std::uint8_t* values, std::uint8_t* bytes);

// Writes the character of each value to the same position of text; no terminator.
void Ascii6ToText(const char* alphabet, std::int32_t count, const std::uint8_t* values, char* text);

// Appends the value of every alphabet character of text, skipping all others; returns how many.
std::int32_t Ascii6FromText(const std::uint8_t* reverse, std::int32_t count, const char* text, std::uint8_t* values);

} // namespace qm
