// Recorded cipher output: catches any later change to the bytes the engine produces.
#include "EngineTestSupport.h"

#include "engine/Encrypt.h"
#include "engine/Md5.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CipherFixture, EngineStillProducesTheRecordedBytes)
{
    std::ifstream in(QUILLMARK_TEST_DATA "/cipher-fixture.json");
    const auto fixture = nlohmann::json::parse(in);
    for (const auto& c : fixture.at("cases")) {
        qmtest::ParametersGuard parameters(c.at("mul"), c.at("add"));
        qmtest::TempDir dir;
        qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), qmtest::FromHex(fixture.at("padHex")),
                                             c.at("start").get<std::uint32_t>());
        const std::string password = qmtest::PasswordFromHex(c.at("passwordHex"));
        if (c.at("form") == "buffer") {
            const Bytes plain = qmtest::FromHex(c.at("plaintextHex"));
            Bytes cipher(plain.size() + 4);
            const auto length = static_cast<std::int32_t>(plain.size());
            ASSERT_EQ(qm::EncryptBuffer(1, 0, password, length, plain.data(), cipher.data(), key), length + 4);
            EXPECT_EQ(qmtest::ToHex(cipher), c.at("cipherHex").get<std::string>()) << c.dump();
            Bytes back(plain.size());
            ASSERT_EQ(qm::EncryptBuffer(0, 0, password, length + 4, cipher.data(), back.data(), key), length);
            EXPECT_EQ(back, plain);
        } else {
            const Bytes plain = qmtest::FormulaPlaintext(c.at("plaintextLength"));
            qmtest::writeFile(dir.file("plain"), plain);
            ASSERT_TRUE(qm::EncryptFile(1, 0, password, dir.file("plain"), dir.file("cipher"), key));
            const Bytes cipher = qmtest::readFile(dir.file("cipher"));
            ASSERT_EQ(cipher.size(), plain.size() + 4);
            EXPECT_EQ(qmtest::ToHex(cipher.data(), 64), c.at("cipherHeadHex").get<std::string>());
            EXPECT_EQ(qmtest::ToHex(cipher.data() + cipher.size() - 64, 64), c.at("cipherTailHex").get<std::string>());
            qm::Md5Digest digest;
            ASSERT_TRUE(qm::ComputeMd5({reinterpret_cast<const char*>(cipher.data()), cipher.size()}, digest));
            EXPECT_EQ(qmtest::ToHex(digest.data(), digest.size()), c.at("cipherMd5").get<std::string>());
        }
        EXPECT_EQ(key.consumed, c.at("consumedAfter").get<std::uint32_t>());
    }
}

} // namespace
