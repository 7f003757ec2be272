/*
 * Tests the byte cipher directly, with no pad file. CipherRun initialises a CipherContext from a
 * password and the built-in parameters with a window of the given size, overwrites that window
 * with chosen bytes, and closes the context when destroyed. CipherBytes then transforms input
 * through the context, whose state carries from one call to the next. The tests cover round trips
 * over every byte value, state continuity across split in-place calls, password case, the inverse
 * substitution table, a zero count, the initial state taken from the password's MD5 digest, window
 * allocation, and PermuteBits.
 */
#include "EngineTestSupport.h"

#include "engine/Cipher.h"
#include "engine/Pad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A context built from the password whose window holds the given bytes (no pad file involved).
struct CipherRun {
    // The key is only handed to InitCipherContext; no pad file stands behind it.
    qm::KeyRecord key;
    qm::CipherContext context;

    CipherRun(qm::Direction mode, std::string_view password, const Bytes& window)
    {
        qm::InitCipherContext(mode, password, qm::kBuiltInParameters, key, static_cast<std::int32_t>(window.size()),
                              context);
        // An empty window skips the copy, so window.data() is never used when there is nothing to
        // copy.
        if (!window.empty())
            std::memcpy(context.window.get(), window.data(), window.size());
    }
    ~CipherRun() { qm::CloseCipherContext(context); }

    Bytes cipher(const Bytes& input)
    {
        Bytes output(input.size());
        // Input and output have equal length; CipherBytes writes one output byte per input byte.
        qm::CipherBytes(static_cast<std::int32_t>(input.size()), input.data(), output.data(), context);
        return output;
    }
};

// A fixed seed makes the bytes repeatable; each 32-bit draw is cut to its low 8 bits.
Bytes RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// 512 bytes: the values 0 through 255, twice.
Bytes EveryByteValueTwice()
{
    Bytes bytes;
    for (int round = 0; round < 2; ++round)
        for (int v = 0; v < 256; ++v)
            bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

TEST(Cipher, DecipheringRestoresEveryByteValue)
{
    const Bytes plain = EveryByteValueTwice();
    // One random window and one of all 0xFF, the value a freshly allocated window holds.
    const Bytes windows[] = {RandomBytes(plain.size(), 1), Bytes(plain.size(), 0xFF)};
    // The passwords include the empty one, two spellings differing only in case, and non-ASCII
    // bytes.
    for (const char* password : {"", "Geheim", "geheim", "\x80\xFF\x01"}) {
        for (const Bytes& window : windows) {
            CipherRun encrypt(qm::Direction::Encrypt, password, window);
            CipherRun decrypt(qm::Direction::Decrypt, password, window);
            const Bytes cipher = encrypt.cipher(plain);
            EXPECT_NE(cipher, plain);
            EXPECT_EQ(decrypt.cipher(cipher), plain) << password;
        }
    }
}

TEST(Cipher, StateCarriesAcrossCallsAndInPlace)
{
    const Bytes plain = RandomBytes(300, 2);
    const Bytes window = RandomBytes(300, 3);
    CipherRun whole(qm::Direction::Encrypt, "pw", window);
    const Bytes expected = whole.cipher(plain);

    // Two calls, each with its window index starting at 0, in place.
    CipherRun pieces(qm::Direction::Encrypt, "pw", window);
    Bytes data = plain;
    // The first call reads window bytes 0..119; moving bytes 120..299 to the window's start lets
    // the second call see the same window bytes the single call used at those positions.
    qm::CipherBytes(120, data.data(), data.data(), pieces.context);
    std::memmove(pieces.context.window.get(), window.data() + 120, 180);
    qm::CipherBytes(180, data.data() + 120, data.data() + 120, pieces.context);
    EXPECT_EQ(data, expected);
}

TEST(Cipher, CaseOfThePasswordMatters)
{
    const Bytes plain(64, 0x41);
    const Bytes window(64, 0);
    CipherRun lower(qm::Direction::Encrypt, "geheim", window);
    CipherRun upper(qm::Direction::Encrypt, "GEHEIM", window);
    // The two passwords give different digests, so the whole cipher state differs.
    EXPECT_NE(lower.context.digest, upper.context.digest);
    EXPECT_NE(lower.cipher(plain), upper.cipher(plain));
}

TEST(Cipher, InverseTableStaysExact)
{
    for (const qm::Direction mode : {qm::Direction::Decrypt, qm::Direction::Encrypt}) {
        CipherRun run(mode, "inverse", RandomBytes(1000, 4));
        // Each entry of sboxInverse must undo sbox, before ciphering and again after 1000 bytes,
        // in both modes.
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(run.context.sboxInverse[run.context.sbox[x]], x);
        run.cipher(RandomBytes(1000, 5));
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(run.context.sboxInverse[run.context.sbox[x]], x) << "mode " << static_cast<int>(mode);
    }
}

TEST(Cipher, CountZeroChangesNothing)
{
    CipherRun run(qm::Direction::Encrypt, "still", Bytes(16, 7));
    // The snapshot spans the raw memory from direction to the end of the 256-byte sboxInverse, so
    // every field laid out between them is compared.
    const Bytes before(reinterpret_cast<const std::uint8_t*>(&run.context.direction),
                       reinterpret_cast<const std::uint8_t*>(&run.context.sboxInverse) + 256);
    std::uint8_t byte = 0;
    qm::CipherBytes(0, &byte, &byte, run.context);
    const Bytes after(reinterpret_cast<const std::uint8_t*>(&run.context.direction),
                      reinterpret_cast<const std::uint8_t*>(&run.context.sboxInverse) + 256);
    EXPECT_EQ(before, after);
    EXPECT_EQ(run.context.maskIndex, 0);
}

TEST(Cipher, InitialisationFollowsTheDigest)
{
    CipherRun run(qm::Direction::Encrypt, "", Bytes{});
    // MD5 of no bytes.
    EXPECT_EQ(qmtest::ToHex(run.context.digest.data(), 16), "d41d8cd98f00b204e9800998ecf8427e");
    // Worked from the digest: countIndex is the first byte 0xd4 & 63 = 20, boxStates[0] is the
    // first four bytes read big-endian, and headerStateA is the first word XOR the last.
    EXPECT_EQ(run.context.countIndex, 0xd4 & 63);
    EXPECT_EQ(std::memcmp(run.context.maskTable, run.context.digest.data(), 16), 0);
    EXPECT_EQ(run.context.boxStates[0], 0xd41d8cd9u);
    EXPECT_EQ(run.context.headerStateA, 0xd41d8cd9u ^ 0xecf8427eu);
}

TEST(Cipher, WindowAllocation)
{
    qm::KeyRecord key;
    qm::CipherContext context;
    // A negative window size fails; CloseCipherContext is still called after the failed
    // initialisation.
    EXPECT_FALSE(qm::InitCipherContext(qm::Direction::Encrypt, "x", qm::kBuiltInParameters, key, -1, context));
    qm::CloseCipherContext(context);
    ASSERT_TRUE(qm::InitCipherContext(qm::Direction::Encrypt, "x", qm::kBuiltInParameters, key, 5, context));
    // A freshly allocated window is filled with 0xFF.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(context.window[static_cast<std::size_t>(i)], 0xFF);
    qm::CloseCipherContext(context);
    // Closing frees the window to null and clears the digest to all zeros.
    EXPECT_EQ(context.window, nullptr);
    EXPECT_EQ(context.digest, qm::Md5Digest{});
}

// Direction 1 applies the swaps first[i] <-> second[i] in order, direction 0 applies them in
// reverse; a count of 0 or below leaves the value alone.
TEST(PermuteBits, ReverseDirectionUndoes)
{
    const std::uint8_t first[] = {0, 7, 31, 33, 5, 5};
    const std::uint8_t second[] = {7, 31, 1, 2, 5, 9};
    for (const std::uint32_t value : {0x00000001u, 0x80000000u, 0x12345678u, 0xFFFF0000u}) {
        const std::uint32_t permuted = qm::PermuteBits(1, value, 6, first, second);
        // Swaps only move bits, so the number of set bits is unchanged.
        EXPECT_EQ(__builtin_popcount(permuted), __builtin_popcount(value));
        EXPECT_EQ(qm::PermuteBits(0, permuted, 6, first, second), value);
        EXPECT_EQ(qm::PermuteBits(1, value, 0, first, second), value);
        EXPECT_EQ(qm::PermuteBits(1, value, -3, first, second), value);
    }
    // Bit numbers are taken modulo 32: 33 <-> 2 is bit 1 <-> bit 2.
    const std::uint8_t a[] = {33};
    const std::uint8_t b[] = {2};
    // Value 0b010 has bit 1 set, which the swap with bit 2 moves to 0b100.
    EXPECT_EQ(qm::PermuteBits(1, 0b010, 1, a, b), 0b100u);
    // Order matters: 0<->1 then 1<->2 moves bit 0 to bit 2.
    const std::uint8_t c[] = {0, 1};
    const std::uint8_t d[] = {1, 2};
    EXPECT_EQ(qm::PermuteBits(1, 1, 2, c, d), 4u);
    // In reverse, 1 <-> 2 comes first and leaves bit 0 alone, then 0 <-> 1 moves it to bit 1,
    // giving 2.
    EXPECT_EQ(qm::PermuteBits(0, 1, 2, c, d), 2u);
}

} // namespace
