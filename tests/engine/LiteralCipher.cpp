/*
 * Runs the cipher one byte at a time for the tests to compare against. The constructor hashes the
 * password with MD5 and derives every starting state from the digest: four S-box generator states,
 * two bit-swap states, a mask state, the mask table, the count index and an S-box shuffled by
 * digest-driven swaps. cipherBytes then treats each byte with XOR masks, one to four bit swaps and
 * the S-box, or undoes those steps in reverse when deciphering. After each byte it swaps two mask
 * table entries, reshuffles the S-box and advances both indices.
 */
#include "LiteralCipher.h"

#include <cstring>

namespace qmtest {

namespace {

// The byte at i is the most significant; i goes up to 12, keeping i+3 inside the 16-byte digest.
std::uint32_t BigEndianWord(const qm::Md5Digest& d, int i)
{
    return std::uint32_t{d[i]} << 24 | std::uint32_t{d[i + 1]} << 16 | std::uint32_t{d[i + 2]} << 8 | d[i + 3];
}

std::uint32_t LittleEndianWord(const qm::Md5Digest& d, int i)
{
    return std::uint32_t{d[i]} | std::uint32_t{d[i + 1]} << 8 | std::uint32_t{d[i + 2]} << 16 |
           std::uint32_t{d[i + 3]} << 24;
}

// Each pair (first[k], second[k]) swaps two bits: equal bits leave value alone, differing bits
// both flip. Example: value 0b01, a=0, b=1 gives differ 1 and value 0b10. Direction 1 goes through
// the pairs in order and any other value in reverse, so direction 0 undoes direction 1 with the
// same lists.
std::uint32_t PermuteBits(int direction, std::uint32_t value, std::int32_t count, const std::uint8_t* first,
                          const std::uint8_t* second)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t k = direction == 1 ? i : count - 1 - i;
        const unsigned a = first[k] & 31u;
        const unsigned b = second[k] & 31u;
        const std::uint32_t differ = ((value >> a) ^ (value >> b)) & 1u;
        value ^= differ << a | differ << b;
    }
    return value;
}

} // namespace

LiteralCipher::LiteralCipher(int mode_, std::string_view password, qm::RandomParameters parameters_)
    : mode(mode_), parameters(parameters_)
{
    qm::Md5Digest d;
    qm::ComputeMd5(password, d);

    for (int j = 0; j < 4; ++j)
        boxStates[j] = BigEndianWord(d, 4 * j);

    std::uint32_t x = 0, sumB = 0, y = 0, sumL = 0;
    // Thirteen overlapping 4-byte words, starting at each of offsets 0..12, are read in both byte
    // orders; the sums wrap modulo 2^32.
    for (int i = 0; i <= 12; ++i) {
        const std::uint32_t b = BigEndianWord(d, i);
        const std::uint32_t l = LittleEndianWord(d, i);
        x ^= b;
        sumB += b;
        y ^= l;
        sumL += l;
    }

    for (int i = 0; i < 256; ++i)
        sbox[i] = static_cast<std::uint8_t>(i);
    // g1 and g2 serve only the initial shuffle and are dropped after it.
    qm::RandomState g1 = sumB ^ x;
    qm::RandomState g2 = sumL ^ y;
    for (int i = 0; i < 16; ++i) {
        // Digest byte i sets how many swaps are drawn, so the shuffle makes between 0 and 16 * 255
        // = 4080 draws per generator; draws with p == q change nothing.
        for (int k = 0; k < d[i]; ++k) {
            const int p = qm::RandomBelow(g1, 256, parameters);
            const int q = qm::RandomBelow(g2, 256, parameters);
            if (p != q) {
                const std::uint8_t t = sbox[p];
                sbox[p] = sbox[q];
                sbox[q] = t;
            }
        }
    }
    // The inverse is built once here; exchangeSboxEntries keeps it in step from then on.
    for (int j = 0; j < 256; ++j)
        sboxInverse[sbox[j]] = static_cast<std::uint8_t>(j);

    digest = d;
    std::memcpy(maskTable, d.data(), sizeof maskTable);
    swapStateA = x;
    swapStateB = y;
    maskState = y ^ x;
    countIndex = d[0] & 63;
    maskIndex = 0;
}

void LiteralCipher::exchangeSboxEntries(qm::RandomState& first, qm::RandomState& second)
{
    const int p = qm::RandomBelow(first, 256, parameters);
    const int q = qm::RandomBelow(second, 256, parameters);
    if (p == q)
        return;
    const std::uint8_t x = sbox[p];
    const std::uint8_t y = sbox[q];
    sbox[p] = y;
    sbox[q] = x;
    // After the exchange sbox[p] holds y and sbox[q] holds x, so x's inverse must become y's old
    // one and the other way round, keeping sboxInverse[sbox[j]] == j.
    const std::uint8_t t = sboxInverse[x];
    sboxInverse[x] = sboxInverse[y];
    sboxInverse[y] = t;
}

void LiteralCipher::shuffleSbox()
{
    // Each of the four states is handed over twice per call, once as first and once as second, in
    // this fixed order.
    exchangeSboxEntries(boxStates[0], boxStates[3]);
    exchangeSboxEntries(boxStates[1], boxStates[2]);
    exchangeSboxEntries(boxStates[2], boxStates[1]);
    exchangeSboxEntries(boxStates[3], boxStates[0]);
}

void LiteralCipher::cipherBytes(std::int32_t count, const std::uint8_t* input, std::uint8_t* output,
                                const std::uint8_t* window)
{
    for (std::int32_t i = 0; i < count; ++i) {
        // countIndex >> 2 picks one of the 16 mask table bytes and countIndex & 3 one of its 2-bit
        // fields; countIndex 5 reads bits 2-3 of byte 1, giving n from 1 to 4. The table is
        // reshuffled after every byte, so the same countIndex reads other bits later.
        const int n = ((maskTable[countIndex >> 2] >> (2 * (countIndex & 3))) & 3) + 1;
        const std::uint8_t mask = maskTable[maskIndex];
        std::uint8_t a[4];
        std::uint8_t b[4];
        // All n bit positions, each 0..7, are drawn before use.
        for (int k = 0; k < n; ++k) {
            a[k] = static_cast<std::uint8_t>(qm::RandomBelow(swapStateA, 8, parameters));
            b[k] = static_cast<std::uint8_t>(qm::RandomBelow(swapStateB, 8, parameters));
        }
        // Enciphering XORs mask and window, swaps bits and substitutes; deciphering substitutes
        // back, swaps the pairs in reverse order and XORs again.
        if (mode == 1) {
            const std::uint32_t v = PermuteBits(1, input[i] ^ mask ^ window[i], n, a, b);
            output[i] = sbox[v];
        } else {
            const std::uint32_t u = PermuteBits(0, sboxInverse[input[i]], n, a, b);
            output[i] = static_cast<std::uint8_t>(u ^ window[i] ^ mask);
        }
        // The two nibbles of r pick the entries to swap; when r >> 4 == (r & 15) the table stays
        // as it was.
        const int r = qm::RandomBelow(maskState, 256, parameters);
        const std::uint8_t t = maskTable[r >> 4];
        maskTable[r >> 4] = maskTable[r & 15];
        maskTable[r & 15] = t;
        // These updates do not depend on the mode, so an enciphering and a deciphering cipher with
        // the same password stay in step.
        shuffleSbox();
        maskIndex = (maskIndex + 1) & 15;
        // countIndex wraps at 64, maskIndex at 16.
        countIndex = (countIndex + 1) & 63;
    }
}

} // namespace qmtest
