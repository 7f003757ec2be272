#include "armor/Ascii6Stream.h"

#include "armor/Ascii6.h"

#include <array>
#include <cstring>

namespace qm {

namespace {

// Two characters for every 12-bit half of a 24-bit group: one lookup and one store per half.
struct PairTable {
    std::array<char, 2 * 4096> chars{};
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

// The value of a character at each of the four places of a group, already shifted into place;
// characters outside the alphabet set a bit that no value reaches.
constexpr std::uint32_t kNotInAlphabet = 1u << 31;

struct DecodeTables {
    std::uint32_t shifted[4][256]{};
    DecodeTables()
    {
        const std::uint8_t* reverse = Ascii6Reverse();
        for (int place = 0; place < 4; ++place)
            for (int c = 0; c < 256; ++c)
                shifted[place][c] = reverse[c] == 0xFF ? kNotInAlphabet : std::uint32_t(reverse[c]) << (6 * place);
    }
};

const DecodeTables& decodeTables()
{
    static const DecodeTables tables;
    return tables;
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
    const std::uint32_t(*const shifted)[256] = decodeTables().shifted;
    const std::uint8_t* reverse = Ascii6Reverse();
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    const auto* const end = in + count;
    std::uint8_t* const start = out;
    while (in != end) {
        if (m_carried == 0) {
            // Fast path: whole groups of four alphabet characters, as lines of 40 are made of.
            while (end - in >= 4) {
                const std::uint32_t v = shifted[0][in[0]] | shifted[1][in[1]] | shifted[2][in[2]] | shifted[3][in[3]];
                if (v & kNotInAlphabet)
                    break;
                out[0] = static_cast<std::uint8_t>(v);
                out[1] = static_cast<std::uint8_t>(v >> 8);
                out[2] = static_cast<std::uint8_t>(v >> 16);
                out += 3;
                in += 4;
            }
            if (in == end)
                break;
        }
        // One character at a time until a group is complete again, skipping what is not in the alphabet.
        const std::uint8_t value = reverse[*in++];
        if (value == 0xFF)
            continue;
        m_group[m_carried++] = value;
        if (m_carried == 4) {
            out += Ascii6Unpack(4, m_group, out);
            m_carried = 0;
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t Ascii6Decoder::finish(std::uint8_t* out)
{
    const std::int32_t written = Ascii6Unpack(m_carried, m_group, out);
    m_carried = 0;
    return static_cast<std::size_t>(written);
}

} // namespace qm
