/*
 * Turns a 32-bit key offset into a four-byte header and back. Encoding writes the offset
 * big-endian, XORs in the password digest, then permutes its 32 bits with swap lists drawn from
 * two generator states. Decoding builds the same swap lists, undoes the permutation, then applies
 * the fold again, which removes it because XOR is its own inverse. Both sides must get the same
 * digest, states and generator parameters, or the decoded offset comes out different.
 */
#include "engine/KeyHeader.h"

#include "engine/Cipher.h"

#include <openssl/crypto.h>

namespace qm {

namespace {

// 32 + the sum of the 32 digest nibbles: at most 32 + 32 * 15.
constexpr int kMaxHeaderSwaps = 512;

struct HeaderSwaps {
    std::uint8_t first[kMaxHeaderSwaps];
    std::uint8_t second[kMaxHeaderSwaps];
    int count = 0;

    HeaderSwaps(const Md5Digest& digest, RandomState a, RandomState b, RandomParameters generator)
    {
        for (int nibble = 0; nibble < 32; ++nibble) {
            // Low nibble of each byte first: a digest byte 0x3A gives 11 swaps for nibble 0 and 4
            // for nibble 1, so count lies between 32 and 512.
            const int value = (digest[nibble / 2] >> (nibble % 2 == 0 ? 0 : 4)) & 15;
            for (int k = 0; k <= value; ++k) {
                first[count] = static_cast<std::uint8_t>(RandomBelow(a, 32, generator));
                second[count] = static_cast<std::uint8_t>(RandomBelow(b, 32, generator));
                ++count;
            }
        }
        // The states are the caller's values copied in; they are wiped here once the swaps are
        // drawn.
        OPENSSL_cleanse(&a, sizeof a);
        OPENSSL_cleanse(&b, sizeof b);
    }
    ~HeaderSwaps()
    {
        OPENSSL_cleanse(first, sizeof first);
        OPENSSL_cleanse(second, sizeof second);
    }
    HeaderSwaps(const HeaderSwaps&) = delete;
    HeaderSwaps& operator=(const HeaderSwaps&) = delete;
};

std::uint32_t ReadBigEndian(const std::uint8_t h[4])
{
    return std::uint32_t{h[0]} << 24 | std::uint32_t{h[1]} << 16 | std::uint32_t{h[2]} << 8 | h[3];
}

void WriteBigEndian(std::uint32_t v, std::uint8_t h[4])
{
    h[0] = static_cast<std::uint8_t>(v >> 24);
    h[1] = static_cast<std::uint8_t>(v >> 16);
    h[2] = static_cast<std::uint8_t>(v >> 8);
    h[3] = static_cast<std::uint8_t>(v);
}

} // namespace

void FoldDigest(std::uint8_t h[4], const Md5Digest& digest)
{
    for (int i = 0; i < 16; ++i)
        h[i % 4] ^= digest[i];
}

void EncodeKeyHeader(std::uint32_t offset, const Md5Digest& digest, RandomState headerStateA, RandomState headerStateB,
                     RandomParameters generator, std::uint8_t header[4])
{
    std::uint8_t h[4];
    WriteBigEndian(offset, h);
    FoldDigest(h, digest);
    const HeaderSwaps swaps(digest, headerStateA, headerStateB, generator);
    // Encoding folds before permuting with direction 1; decoding permutes with direction 0 before
    // folding, the reverse order of steps.
    WriteBigEndian(PermuteBits(1, ReadBigEndian(h), swaps.count, swaps.first, swaps.second), header);
    OPENSSL_cleanse(h, sizeof h);
}

std::uint32_t DecodeKeyHeader(const std::uint8_t header[4], const Md5Digest& digest, RandomState headerStateA,
                              RandomState headerStateB, RandomParameters generator)
{
    const HeaderSwaps swaps(digest, headerStateA, headerStateB, generator);
    std::uint8_t h[4];
    WriteBigEndian(PermuteBits(0, ReadBigEndian(header), swaps.count, swaps.first, swaps.second), h);
    FoldDigest(h, digest);
    const std::uint32_t offset = ReadBigEndian(h);
    OPENSSL_cleanse(h, sizeof h);
    return offset;
}

} // namespace qm
