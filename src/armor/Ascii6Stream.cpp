#include "armor/Ascii6Stream.h"

#include "armor/Ascii6.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qm {

namespace {

// Two characters for every 12-bit half of a 24-bit group: one lookup and one store per half.
struct PairTable {
    std::array<char, 2 * 4096> chars {};
    PairTable()
    {
        const char* alphabet = Ascii6Alphabet();
        for (int v = 0; v < 4096; ++v) {
            chars[2 * v] = alphabet[v & 63];
            chars[2 * v + 1] = alphabet[v >> 6];
        }
    }
};

const PairTable& pairTable()
{
    static const PairTable table; // thread-safe initialisation
    return table;
}

// 30 bytes to 40 characters, the same text as Ascii6Pack followed by Ascii6ToText.
void encodeFullLine(const std::uint8_t* bytes, char* text, const char* pairs)
{
    for (int group = 0; group < kAscii6LineBytes / 3; ++group, bytes += 3, text += 4) {
        const std::uint32_t v = bytes[0] | (bytes[1] << 8) | (std::uint32_t(bytes[2]) << 16);
        std::memcpy(text, pairs + 2 * (v & 0xFFF), 2);
        std::memcpy(text + 2, pairs + 2 * (v >> 12), 2);
    }
}

} // namespace

std::int64_t Ascii6TextLength(std::int64_t byteCount)
{
    if (byteCount <= 0)
        return 0;
    const std::int64_t characters = byteCount / 3 * 4 + (byteCount % 3 == 0 ? 0 : byteCount % 3 + 1);
    const std::int64_t lines = (characters + Ascii6LineLength - 1) / Ascii6LineLength;
    return characters + 2 * lines;
}

std::size_t Ascii6EncodeLines(const std::uint8_t* bytes, std::int32_t count, char* text)
{
    if (count <= 0)
        return 0;
    const char* pairs = pairTable().chars.data();
    char* out = text;
    const std::int32_t fullLines = count / kAscii6LineBytes;
    for (std::int32_t line = 0; line < fullLines; ++line) {
        encodeFullLine(bytes, out, pairs);
        bytes += kAscii6LineBytes;
        out[Ascii6LineLength] = '\r';
        out[Ascii6LineLength + 1] = '\n';
        out += Ascii6LineLength + 2;
    }
    const std::int32_t rest = count % kAscii6LineBytes;
    if (rest > 0) {
        std::uint8_t values[Ascii6LineLength];
        const std::int32_t characters = Ascii6Pack(rest, bytes, values);
        Ascii6ToText(Ascii6Alphabet(), characters, values, out);
        out += characters;
        *out++ = '\r';
        *out++ = '\n';
    }
    return static_cast<std::size_t>(out - text);
}

std::size_t Ascii6Decoder::feed(const char* text, std::size_t count, std::uint8_t* out)
{
    const std::uint8_t* reverse = Ascii6Reverse();
    std::uint8_t* const start = out;
    while (count > 0) {
        const std::int32_t take =
            static_cast<std::int32_t>(std::min<std::size_t>(count, kValueBlock - m_carried));
        const std::int32_t values = m_carried + Ascii6FromText(reverse, take, text, m_values + m_carried);
        const std::int32_t complete = values - values % 4;
        out += Ascii6Unpack(complete, m_values, out);
        m_carried = values - complete;
        std::memmove(m_values, m_values + complete, static_cast<std::size_t>(m_carried));
        text += take;
        count -= static_cast<std::size_t>(take);
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t Ascii6Decoder::finish(std::uint8_t* out)
{
    const std::int32_t written = Ascii6Unpack(m_carried, m_values, out);
    m_carried = 0;
    return static_cast<std::size_t>(written);
}

} // namespace qm
