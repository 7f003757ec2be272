// The engine's fast cipher against the literal one, over many passwords, windows, generator
// parameters and lengths, in both directions and across calls.
#include "EngineTestSupport.h"
#include "LiteralCipher.h"

#include "engine/Cipher.h"
#include "engine/Pad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Compares both S-boxes, the 16-byte mask table, every generator state and both cycle indices.
// Called after set-up and again after the last piece, so it also proves that state carried between
// calls stays in step.
void ExpectSameState(const qm::CipherContext& fast, const qmtest::LiteralCipher& literal)
{
    EXPECT_EQ(std::memcmp(fast.sbox, literal.sbox, 256), 0);
    EXPECT_EQ(std::memcmp(fast.sboxInverse, literal.sboxInverse, 256), 0);
    EXPECT_EQ(std::memcmp(fast.maskTable, literal.maskTable, 16), 0);
    // Bit 31 of each generator state is masked off on both sides, so the states need agree only in
    // their low 31 bits.
    EXPECT_EQ(fast.swapStateA & 0x7FFFFFFF, literal.swapStateA & 0x7FFFFFFF);
    EXPECT_EQ(fast.swapStateB & 0x7FFFFFFF, literal.swapStateB & 0x7FFFFFFF);
    EXPECT_EQ(fast.maskState & 0x7FFFFFFF, literal.maskState & 0x7FFFFFFF);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(fast.boxStates[j] & 0x7FFFFFFF, literal.boxStates[j] & 0x7FFFFFFF);
    EXPECT_EQ(fast.maskIndex, literal.maskIndex);
    EXPECT_EQ(fast.countIndex, literal.countIndex);
}

TEST(FastCipher, MatchesTheLiteralCipher)
{
    // A fixed seed makes every trial repeat with the same inputs; the trial number in the failure
    // message finds it again.
    std::mt19937 random(20261216);
    auto bytes = [&](std::size_t n) {
        Bytes b(n);
        for (auto& x : b)
            x = static_cast<std::uint8_t>(random());
        return b;
    };
    // Lengths straddle 64, 128 and 8192 and include odd sizes such as 4099. Trial % 13 picks one,
    // so each length recurs 9 or 10 times with differing mode and parameters.
    const std::size_t lengths[] = {1, 2, 15, 63, 64, 65, 127, 128, 129, 200, 1000, 4099, 8192};
    for (int trial = 0; trial < 120; ++trial) {
        // Built-in parameters, a classic pair, and arbitrary words (even, zero, bit 31 set).
        const std::uint32_t multiplier = trial % 3 == 0 ? qm::kDefaultRndMul : trial % 3 == 1 ? 69069u : random();
        const std::uint32_t addend = trial % 3 == 0 ? qm::kDefaultRndAdd : trial % 3 == 1 ? 1u : random();
        const qm::RandomParameters parameters{multiplier, addend};
        // Passwords of 0 to 23 random bytes, the empty password and non-text bytes included.
        const Bytes passwordBytes = bytes(random() % 24);
        const std::string password(passwordBytes.begin(), passwordBytes.end());
        // The same int drives both sides: cast to qm::Direction for the engine, taken as is by
        // LiteralCipher, where 1 enciphers.
        const int mode = trial % 2;
        const std::size_t length = lengths[static_cast<std::size_t>(trial) % std::size(lengths)];
        const Bytes input = bytes(length);
        // Trials 0, 7, 14, … use a window of 0xFF bytes throughout, the rest a random one.
        const Bytes window = trial % 7 == 0 ? Bytes(length, 0xFF) : bytes(length);

        qm::KeyRecord key;
        qm::CipherContext fast;
        // The window size equals the data length, so one window holds every piece's window bytes.
        ASSERT_TRUE(qm::InitCipherContext(static_cast<qm::Direction>(mode), password, parameters, key,
                                          static_cast<std::int32_t>(length), fast));
        // LiteralCipher takes no key or window size; its window bytes arrive with each cipherBytes
        // call.
        qmtest::LiteralCipher literal(mode, password, parameters);
        // Compared before any byte is ciphered, so a set-up mismatch shows on its own.
        ExpectSameState(fast, literal);

        // In pieces of varying size, each piece with its window index starting at 0.
        Bytes fastOut(length), literalOut(length);
        std::size_t done = 0;
        while (done < length) {
            // Pieces are 1 to 700 bytes, cut short at the end; a 1000-byte input might go as 412
            // then 588.
            const std::size_t piece = std::min<std::size_t>(length - done, 1 + random() % 700);
            // The engine reads window bytes from its own buffer, so this piece's slice is copied
            // in first; the literal side gets the same slice by pointer.
            std::memcpy(fast.window.get(), window.data() + done, piece);
            qm::CipherBytes(static_cast<std::int32_t>(piece), input.data() + done, fastOut.data() + done, fast);
            literal.cipherBytes(static_cast<std::int32_t>(piece), input.data() + done, literalOut.data() + done,
                                window.data() + done);
            done += piece;
        }
        // ASSERT ends the test at the first differing output.
        ASSERT_EQ(fastOut, literalOut) << "trial " << trial << " mode " << mode << " length " << length;
        ExpectSameState(fast, literal);
        qm::CloseCipherContext(fast);
    }
}

TEST(FastCipher, EveryStartingCountIndexRoundTrips)
{
    // Passwords whose digests start every transposition-count cycle position at least once.
    std::vector<bool> seen(64, false);
    // Byte i is i * 13 cut to 8 bits: 0, 13, 26, …, byte 20 being 260 & 255 = 4.
    const Bytes plain = [] {
        Bytes b(300);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<std::uint8_t>(i * 13);
        return b;
    }();
    const Bytes window(plain.size(), 0x5A);
    // The loop tries pw0, pw1, … until every one of the 64 starting countIndex values has
    // appeared.
    for (int i = 0; std::find(seen.begin(), seen.end(), false) != seen.end(); ++i) {
        const std::string password = "pw" + std::to_string(i);
        qm::KeyRecord key;
        qm::CipherContext encrypt, decrypt;
        qm::InitCipherContext(qm::Direction::Encrypt, password, qm::kBuiltInParameters, key, 300, encrypt);
        qm::InitCipherContext(qm::Direction::Decrypt, password, qm::kBuiltInParameters, key, 300, decrypt);
        // The starting countIndex is recorded before any byte is ciphered; it must lie in 0..63 to
        // index seen.
        seen[static_cast<std::size_t>(encrypt.countIndex)] = true;
        std::memcpy(encrypt.window.get(), window.data(), 300);
        std::memcpy(decrypt.window.get(), window.data(), 300);
        Bytes cipher(300), back(300);
        qm::CipherBytes(300, plain.data(), cipher.data(), encrypt);
        // Mode 1 enciphers, so the engine's ciphertext must match it byte for byte before
        // decryption is checked.
        qmtest::LiteralCipher literal(1, password, qm::kBuiltInParameters);
        Bytes expected(300);
        literal.cipherBytes(300, plain.data(), expected.data(), window.data());
        ASSERT_EQ(cipher, expected) << password;
        // The decrypting context, given the same window, must turn the ciphertext back into the
        // plaintext.
        qm::CipherBytes(300, cipher.data(), back.data(), decrypt);
        ASSERT_EQ(back, plain) << password;
        qm::CloseCipherContext(encrypt);
        qm::CloseCipherContext(decrypt);
    }
}

} // namespace
