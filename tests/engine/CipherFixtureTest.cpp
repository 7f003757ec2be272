// Recorded cipher output: catches any later change to the bytes the engine produces.
#include "EngineTestSupport.h"

#include "engine/Encrypt.h"
#include "engine/Md5.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The recorded runs read past the end of the 700-byte pad. Encryption no longer wraps, so it
// runs on a key that repeats the pad, meeting the same bytes; decryption still wraps on the
// pad itself, and data with bit 31 set in its header still decrypts from the pad's start.
TEST(CipherFixture, EngineStillProducesTheRecordedBytes)
{
    // QUILLMARK_TEST_DATA is the test data folder; the fixture holds the pad as hex and a list of
    // recorded cases.
    std::ifstream in(QUILLMARK_TEST_DATA "/cipher-fixture.json");
    const auto fixture = nlohmann::json::parse(in);
    const Bytes pad = qmtest::FromHex(fixture.at("padHex"));
    for (const auto& c : fixture.at("cases")) {
        const qm::RandomParameters parameters{c.at("mul").get<std::uint32_t>(), c.at("add").get<std::uint32_t>()};
        qmtest::TempDir dir;
        const auto start = c.at("start").get<std::uint32_t>();
        const auto consumedAfter = c.at("consumedAfter").get<std::uint32_t>();
        // Starts at or beyond kPadStartLimit cannot be encrypted; those cases check the refusal
        // and still decrypt the recorded bytes.
        const bool encryptable = start < qm::kPadStartLimit;
        qm::KeyRecord key =
            qmtest::WriteKey(dir.file("k.pad"), encryptable ? qmtest::RepeatedPad(pad, consumedAfter) : pad, start);
        const std::string password = qmtest::PasswordFromHex(c.at("passwordHex"));
        if (c.at("form") == "buffer") {
            const Bytes plain = qmtest::FromHex(c.at("plaintextHex"));
            const Bytes recorded = qmtest::FromHex(c.at("cipherHex"));
            const auto length = static_cast<std::int32_t>(plain.size());
            Bytes cipher(plain.size() + 4);
            qm::PadFault fault;
            if (encryptable) {
                ASSERT_EQ(qm::EncryptBuffer(qm::Direction::Encrypt, false, password, parameters, length, plain.data(),
                                            cipher.data(), key),
                          length + 4);
                EXPECT_EQ(cipher, recorded) << c.dump();
                // The key must end exactly at the recorded position.
                EXPECT_EQ(key.consumed, consumedAfter);
            } else {
                EXPECT_EQ(qm::EncryptBuffer(qm::Direction::Encrypt, false, password, parameters, length, plain.data(),
                                            cipher.data(), key, &fault),
                          -1);
                // The refusal names the start position as the reason and leaves the key where it
                // began.
                EXPECT_EQ(fault.kind, qm::PadFault::Kind::StartBeyondLimit);
                EXPECT_EQ(key.consumed, start);
            }
            // Decryption runs on the pad itself with WriteKey's default start, and the recorded
            // input is the plaintext length plus the 4-byte header.
            qm::KeyRecord original = qmtest::WriteKey(dir.file("original.pad"), pad);
            Bytes back(plain.size());
            ASSERT_EQ(qm::EncryptBuffer(qm::Direction::Decrypt, false, password, parameters, length + 4,
                                        recorded.data(), back.data(), original),
                      length);
            EXPECT_EQ(back, plain);
        } else {
            const Bytes plain = qmtest::FormulaPlaintext(c.at("plaintextLength"));
            qmtest::writeFile(dir.file("plain"), plain);
            ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, password, parameters, dir.file("plain"),
                                        dir.file("cipher"), key));
            const Bytes cipher = qmtest::readFile(dir.file("cipher"));
            // The file form also adds exactly 4 header bytes.
            ASSERT_EQ(cipher.size(), plain.size() + 4);
            // File cases are recorded only by their first and last 64 bytes and an MD5 digest of
            // the whole cipher.
            EXPECT_EQ(qmtest::ToHex(cipher.data(), 64), c.at("cipherHeadHex").get<std::string>());
            EXPECT_EQ(qmtest::ToHex(cipher.data() + cipher.size() - 64, 64), c.at("cipherTailHex").get<std::string>());
            qm::Md5Digest digest;
            ASSERT_TRUE(qm::ComputeMd5({reinterpret_cast<const char*>(cipher.data()), cipher.size()}, digest));
            EXPECT_EQ(qmtest::ToHex(digest.data(), digest.size()), c.at("cipherMd5").get<std::string>());
            EXPECT_EQ(key.consumed, consumedAfter);
            qm::KeyRecord original = qmtest::WriteKey(dir.file("original.pad"), pad);
            ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, password, parameters, dir.file("cipher"),
                                        dir.file("back"), original));
            EXPECT_EQ(qmtest::readFile(dir.file("back")), plain);
        }
    }
}

} // namespace
