/*
 * Checks the 4-byte key header that carries a pad offset: encoding must give known hex, decoding
 * must give back every offset, and FoldDigest must undo itself. HeaderCodec sets up an encrypting
 * cipher context for one password and generator parameters, with a default KeyRecord and window
 * size 0, and closes it on destruction. Its encode and decode hand that context's digest, two
 * header states and generator to EncodeKeyHeader and DecodeKeyHeader, with hex strings in between
 * so results compare as text.
 */
#include "EngineTestSupport.h"

#include "engine/Cipher.h"
#include "engine/KeyHeader.h"
#include "engine/Pad.h"

#include <gtest/gtest.h>

namespace {

struct HeaderCodec {
    qm::KeyRecord key;
    qm::CipherContext context;

    HeaderCodec(std::string_view password, qm::RandomParameters parameters)
    {
        qm::InitCipherContext(qm::Direction::Encrypt, password, parameters, key, 0, context);
    }
    ~HeaderCodec() { qm::CloseCipherContext(context); }

    std::string encode(std::uint32_t offset)
    {
        std::uint8_t header[4];
        qm::EncodeKeyHeader(offset, context.digest, context.headerStateA, context.headerStateB, context.generator,
                            header);
        return qmtest::ToHex(header, 4);
    }
    std::uint32_t decode(const std::string& hex)
    {
        const auto header = qmtest::FromHex(hex);
        return qm::DecodeKeyHeader(header.data(), context.digest, context.headerStateA, context.headerStateB,
                                   context.generator);
    }
};

TEST(KeyHeader, KnownAnswers)
{
    // Each known-answer row gives the generator multiplier and addend, the password as hex, the
    // offset and the expected header; row.dump() prints the whole row on a mismatch.
    for (const auto& row : qmtest::KnownAnswers().at("header")) {
        const qm::RandomParameters parameters{row.at("mul").get<std::uint32_t>(), row.at("add").get<std::uint32_t>()};
        // Passwords come from hex, so rows can hold any bytes, not just text.
        HeaderCodec codec(qmtest::PasswordFromHex(row.at("passwordHex")), parameters);
        const auto offset = row.at("offset").get<std::uint32_t>();
        EXPECT_EQ(codec.encode(offset), row.at("headerHex").get<std::string>()) << row.dump();
        EXPECT_EQ(codec.decode(row.at("headerHex")), offset) << row.dump();
    }
}

TEST(KeyHeader, RoundTripsEveryOffsetShape)
{
    // The offsets cover zero, both sides of bit 31 and all ones, so decoding must keep all 32
    // bits.
    const std::uint32_t offsets[] = {0, 1, 20, 8192, 0x7FFFFFFF, 0x80000000u, 0xDEADBEEF, 0xFFFFFFFF};
    for (const std::uint32_t multiplier : {qm::kDefaultRndMul, 69069u}) {
        const qm::RandomParameters parameters{multiplier, 1};
        for (const char* password :
             {"", "a", "A", "Geheimnis \xC4\xDF\x80", "long password with many digest nibbles"}) {
            HeaderCodec codec(password, parameters);
            // An offset of 0 must not encode as four zero bytes.
            EXPECT_NE(codec.encode(0), "00000000") << password;
            for (const std::uint32_t offset : offsets)
                EXPECT_EQ(codec.decode(codec.encode(offset)), offset) << password << " " << offset;
            // Steps of 37 from 1 give 136 more offsets per password: 1, 38, … 4996.
            for (std::uint32_t offset = 1; offset < 5000; offset += 37)
                EXPECT_EQ(codec.decode(codec.encode(offset)), offset);
        }
    }
}

TEST(KeyHeader, FoldDigestIsItsOwnInverse)
{
    qm::Md5Digest digest;
    // Bytes i and i+8 are equal, both 1 << (i % 8), which makes them cancel in the fold below.
    for (int i = 0; i < 16; ++i)
        digest[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(1u << (i % 8));
    std::uint8_t h[4] = {0x12, 0x34, 0x56, 0x78};
    qm::FoldDigest(h, digest);
    // Header byte j meets digest bytes j, j+4, j+8 and j+12; here they cancel out pairwise.
    EXPECT_EQ(qmtest::ToHex(h, 4), "12345678");
    digest[0] = 0xFF; // h[0] now meets 0xFF ^ 16 ^ 1 ^ 16 = 0xFE
    qm::FoldDigest(h, digest);
    // 0x12 ^ 0xFE = 0xEC; the other three header bytes still meet cancelling pairs.
    EXPECT_EQ(qmtest::ToHex(h, 4), "ec345678");
    // Folding again applies the same 0xFE and restores 0x12.
    qm::FoldDigest(h, digest);
    EXPECT_EQ(qmtest::ToHex(h, 4), "12345678");
}

} // namespace
