/*
 * Turns a password's MD5 digest into everything a cipher run starts from: the generator states, a
 * shuffled substitution table with its inverse, the mask table and the counters. It also provides
 * the bit exchange that undoes itself and the wipe that empties a context. InitCipherContext first
 * wipes the context it is given, so one context can serve run after run. WipeCipherContext waits
 * for any pending pad read-ahead before it closes the pad file and clears every field.
 */
#include "engine/Cipher.h"

#include <openssl/crypto.h>

#include <cstring>
#include <new>

namespace qm {

namespace {

// Joins four digest bytes starting at i into one word, the first byte highest; callers keep i at
// most 12 so i + 3 stays inside the 16 bytes.
std::uint32_t BigEndianWord(const Md5Digest& d, int i)
{
    return std::uint32_t{d[i]} << 24 | std::uint32_t{d[i + 1]} << 16 | std::uint32_t{d[i + 2]} << 8 | d[i + 3];
}

std::uint32_t LittleEndianWord(const Md5Digest& d, int i)
{
    return std::uint32_t{d[i]} | std::uint32_t{d[i + 1]} << 8 | std::uint32_t{d[i + 2]} << 16 |
           std::uint32_t{d[i + 3]} << 24;
}

} // namespace

bool InitCipherContext(Direction direction, std::string_view password, RandomParameters generator, KeyRecord& key,
                       std::int32_t windowSize, CipherContext& context)
{
    // Wiping first clears an earlier run's window, pad file and tables from this context.
    WipeCipherContext(context);
    context.direction = direction;
    context.key = &key;
    context.generator = generator;

    Md5Digest d;
    // A failed hash is reported only at the end, so the tables are still built from d either way.
    const bool hashed = ComputeMd5(password, d);

    for (int j = 0; j < 4; ++j)
        context.boxStates[j] = BigEndianWord(d, 4 * j);

    std::uint32_t x = 0, sumB = 0, y = 0, sumL = 0;
    // Thirteen overlapping four-byte windows (i = 0..12) are combined: XORs into x and y, sums
    // into sumB and sumL, seeding the two shuffle generators.
    for (int i = 0; i <= 12; ++i) {
        const std::uint32_t b = BigEndianWord(d, i);
        const std::uint32_t l = LittleEndianWord(d, i);
        x ^= b;
        sumB += b;
        y ^= l;
        sumL += l;
    }

    for (int i = 0; i < 256; ++i)
        context.sbox[i] = static_cast<std::uint8_t>(i);
    RandomState g1 = sumB ^ x;
    RandomState g2 = sumL ^ y;
    for (int i = 0; i < 16; ++i) {
        // Digest byte i sets how many swaps are tried; d[i] = 3 draws three p, q pairs, and equal
        // draws are skipped.
        for (int k = 0; k < d[i]; ++k) {
            const int p = RandomBelow(g1, 256, generator);
            const int q = RandomBelow(g2, 256, generator);
            if (p != q) {
                const std::uint8_t t = context.sbox[p];
                context.sbox[p] = context.sbox[q];
                context.sbox[q] = t;
            }
        }
    }
    // Deciphering reads this inverse, so sboxInverse[sbox[j]] == j must hold.
    for (int j = 0; j < 256; ++j)
        context.sboxInverse[context.sbox[j]] = static_cast<std::uint8_t>(j);

    context.digest = d;
    std::memcpy(context.maskTable, d.data(), sizeof context.maskTable);
    context.swapStateA = x;
    context.swapStateB = y;
    context.maskState = y ^ x;
    context.headerStateA = context.boxStates[3] ^ context.boxStates[0];
    context.headerStateB = context.boxStates[2] ^ context.boxStates[1];
    // The low six bits of d[0] give the start; 0x47 gives 7.
    context.countIndex = d[0] & 63;
    context.maskIndex = 0;
    context.padOffset = key.consumed;
    context.windowSize = windowSize;

    OPENSSL_cleanse(d.data(), d.size());
    OPENSSL_cleanse(&g1, sizeof g1);
    OPENSSL_cleanse(&g2, sizeof g2);

    // The tables are already complete here, so the caller must still close the context.
    if (windowSize < 0)
        return false;
    // A zero-size window still gets one byte, so the pointer is non-null; memset then touches
    // nothing.
    context.window.reset(new (std::nothrow) std::uint8_t[windowSize > 0 ? windowSize : 1]);
    if (!context.window)
        return false;
    std::memset(context.window.get(), 0xFF, static_cast<std::size_t>(windowSize));
    return hashed;
}

std::uint32_t PermuteBits(int direction, std::uint32_t value, std::int32_t count, const std::uint8_t* first,
                          const std::uint8_t* second)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t k = direction == 1 ? i : count - 1 - i;
        const unsigned a = first[k] & 31u;
        const unsigned b = second[k] & 31u;
        // differ is 1 only when bits a and b differ; flipping both swaps them, e.g. 0b01 with a =
        // 0, b = 1 becomes 0b10.
        const std::uint32_t differ = ((value >> a) ^ (value >> b)) & 1u;
        value ^= differ << a | differ << b;
    }
    return value;
}

void WipeCipherContext(CipherContext& context)
{
    // A pad chunk still being read ahead goes first: it reads the file closed here.
    if (context.padAheadPending.valid())
        context.padAheadPending.get();
    context.padFile.close();
    if (context.window)
        OPENSSL_cleanse(context.window.get(),
                        static_cast<std::size_t>(context.windowSize > 0 ? context.windowSize : 0));
    context.window.reset();
    context.padAhead.reset(); // wipes what it held
    context.padAheadNext.reset();
    context.padNeed = context.padAheadRequested = 0;
    context.padAheadSize = context.padAheadPosition = context.padAheadLength = 0;
    context.padAheadEnded = false;
    OPENSSL_cleanse(context.header, sizeof context.header);
    OPENSSL_cleanse(context.digest.data(), context.digest.size());
    OPENSSL_cleanse(context.maskTable, sizeof context.maskTable);
    OPENSSL_cleanse(context.sbox, sizeof context.sbox);
    OPENSSL_cleanse(context.sboxInverse, sizeof context.sboxInverse);
    OPENSSL_cleanse(context.boxStates, sizeof context.boxStates);
    for (RandomState* state :
         {&context.swapStateA, &context.swapStateB, &context.headerStateA, &context.headerStateB, &context.maskState})
        OPENSSL_cleanse(state, sizeof *state);
    // These are the struct's default values, leaving the context as if newly built.
    context.direction = Direction::Decrypt;
    context.consume = context.eraseLater = false;
    context.key = nullptr;
    context.generator = {};
    context.padOffset = 0;
    context.windowSize = 0;
    context.maskIndex = context.countIndex = 0;
    context.padOpened = false;
    context.startConsumed = 0;
    context.padBytesRead = 0;
    context.padSize = context.windowPosition = context.spentCarry = 0;
    context.windowFilled = 0;
    context.fault = {};
}

} // namespace qm
