/*
 * Moves data between bytes, 6-bit values and alphabet characters. Encoding runs Ascii6Pack and
 * then Ascii6ToText; decoding runs Ascii6FromText and then Ascii6Unpack. Both directions share one
 * alphabet, and the reverse table is built from that alphabet at compile time, so the two cannot
 * disagree.
 */
#include "armor/Ascii6.h"

#include <array>

namespace qm {

namespace {

constexpr char kAlphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::uint8_t, 256> makeReverse()
{
    std::array<std::uint8_t, 256> table{};
    // 0xFF marks every character outside the alphabet, and Ascii6FromText checks for exactly this
    // value.
    table.fill(0xFF);
    for (std::uint8_t value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(kAlphabet[value])] = value;
    return table;
}

// Constant tables need no first-use build and are safe to share between threads.
constexpr std::array<std::uint8_t, 256> kReverse = makeReverse();

} // namespace

const char* Ascii6Alphabet()
{
    return kAlphabet;
}

const std::uint8_t* Ascii6Reverse()
{
    return kReverse.data();
}

std::int32_t Ascii6Pack(std::int32_t count, const std::uint8_t* bytes, std::uint8_t* values)
{
    if (count <= 0)
        return 0;
    std::uint8_t* out = values;
    const std::uint8_t* const fullEnd = bytes + (count - count % 3);
    for (; bytes != fullEnd; bytes += 3, out += 4) {
        // The first byte fills the low bits and each value is cut from the low end. For example,
        // bytes 01 00 00 give the values 1, 0, 0, 0.
        const std::uint32_t v = bytes[0] | (bytes[1] << 8) | (std::uint32_t(bytes[2]) << 16);
        out[0] = v & 63;
        out[1] = (v >> 6) & 63;
        out[2] = (v >> 12) & 63;
        out[3] = (v >> 18) & 63;
    }
    switch (count % 3) {
    case 2: {
        const std::uint32_t v = bytes[0] | (bytes[1] << 8);
        *out++ = v & 63;
        *out++ = (v >> 6) & 63;
        *out++ = static_cast<std::uint8_t>(v >> 12);
        break;
    }
    case 1:
        *out++ = bytes[0] & 63;
        *out++ = bytes[0] >> 6;
        break;
    default:
        break;
    }
    return static_cast<std::int32_t>(out - values);
}

std::int32_t Ascii6Unpack(std::int32_t count, const std::uint8_t* values, std::uint8_t* bytes)
{
    if (count <= 0)
        return 0;
    std::uint8_t* out = bytes;
    const std::uint8_t* const fullEnd = values + (count - count % 4);
    for (; values != fullEnd; values += 4, out += 3) {
        // Value 0 supplies bits 0 to 5, which mirrors Ascii6Pack, so unpacking its output gives
        // the original bytes.
        const std::uint32_t v = values[0] | (values[1] << 6) | (values[2] << 12) | (values[3] << 18);
        out[0] = v & 255;
        out[1] = (v >> 8) & 255;
        out[2] = (v >> 16) & 255;
    }
    switch (count % 4) {
    case 3: {
        const std::uint32_t v = values[0] | (values[1] << 6) | (values[2] << 12);
        *out++ = v & 255;
        *out++ = (v >> 8) & 255;
        break;
    }
    case 2:
        *out++ = (values[0] | (values[1] << 6)) & 255;
        break;
    case 1:
        // Only damaged text ends in a single value; the missing second value counts as 0.
        *out++ = values[0];
        break;
    default:
        break;
    }
    return static_cast<std::int32_t>(out - bytes);
}

void Ascii6ToText(const char* alphabet, std::int32_t count, const std::uint8_t* values, char* text)
{
    for (std::int32_t i = 0; i < count; ++i)
        text[i] = alphabet[values[i] & 63];
}

std::int32_t Ascii6FromText(const std::uint8_t* reverse, std::int32_t count, const char* text, std::uint8_t* values)
{
    std::int32_t written = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // Store unconditionally and advance only for alphabet characters: no branch per character.
        const std::uint8_t value = reverse[static_cast<unsigned char>(text[i])];
        // values needs room for count entries, because a skipped character is written before it is
        // overwritten.
        values[written] = value;
        written += value != 0xFF;
    }
    return written;
}

} // namespace qm
