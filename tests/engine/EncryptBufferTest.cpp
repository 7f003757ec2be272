#include "EngineTestSupport.h"

#include "engine/Encrypt.h"
#include "platform/Win1252.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::int32_t Size(const Bytes& b)
{
    return static_cast<std::int32_t>(b.size());
}

TEST(EncryptBuffer, KnownAnswers)
{
    for (const auto& row : qmtest::KnownAnswers().at("encryptBuffer")) {
        qmtest::ParametersGuard parameters(row.at("mul"), row.at("add"));
        qmtest::TempDir dir;
        qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), qmtest::FormulaPad(row.at("padSize")),
                                             row.at("start").get<std::uint32_t>());
        std::string text;
        ASSERT_TRUE(qm::Utf8ToWin1252(row.at("textUtf8").get<std::string>(), text));
        const Bytes plain(text.begin(), text.end());
        const std::string password = qmtest::PasswordFromHex(row.at("passwordHex"));

        Bytes cipher(plain.size() + 4);
        ASSERT_EQ(qm::EncryptBuffer(1, 0, password, Size(plain), plain.data(), cipher.data(), key), Size(cipher));
        EXPECT_EQ(qmtest::ToHex(cipher), row.at("cipherHex").get<std::string>()) << row.dump();
        EXPECT_EQ(key.consumed, row.at("consumedAfter").get<std::uint32_t>());

        Bytes back(plain.size());
        ASSERT_EQ(qm::EncryptBuffer(0, 0, password, Size(cipher), cipher.data(), back.data(), key), Size(plain));
        EXPECT_EQ(back, plain);
        EXPECT_EQ(key.consumed, row.at("consumedAfter").get<std::uint32_t>());
    }
}

TEST(EncryptBuffer, LengthsAndConsumption)
{
    qmtest::TempDir dir;
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), qmtest::FormulaPad(1000), 990);
    const Bytes plain = qmtest::FormulaPlaintext(37);
    Bytes cipher(41);
    ASSERT_EQ(qm::EncryptBuffer(1, 0, "pw", 37, plain.data(), cipher.data(), key), 41);
    EXPECT_EQ(key.consumed, 990u + 37u) << "exactly the text's length, even across the pad's end";

    Bytes back(37);
    EXPECT_EQ(qm::EncryptBuffer(0, 0, "pw", 41, cipher.data(), back.data(), key), 37);
    EXPECT_EQ(back, plain);
    EXPECT_EQ(qm::EncryptBuffer(0, 0, "pw", 4, cipher.data(), back.data(), key), 0);
    EXPECT_EQ(qm::EncryptBuffer(0, 0, "pw", 3, cipher.data(), back.data(), key), -1);
    EXPECT_EQ(key.consumed, 1027u);

    Bytes header(4);
    EXPECT_EQ(qm::EncryptBuffer(1, 0, "pw", 0, nullptr, header.data(), key), 4);
    EXPECT_EQ(key.consumed, 1027u);

    qm::KeyRecord empty = qmtest::WriteKey(dir.file("empty.pad"), {}, 5);
    EXPECT_EQ(qm::EncryptBuffer(1, 0, "pw", 37, plain.data(), cipher.data(), empty), -1);
    EXPECT_EQ(empty.consumed, 5u);
}

// Consumption off, the file form and the buffer form of the same plaintext are the same bytes:
// below, at and above one block, and when the pad's end is reached inside the data (also
// exactly at a block's end).
TEST(EncryptBuffer, EqualsTheFileForm)
{
    struct Case {
        std::size_t length;
        std::size_t padSize;
        std::uint32_t start;
    };
    const Case cases[] = {{0, 40000, 3},    {1, 40000, 3},     {5000, 40000, 3},  {8191, 40000, 100},
                          {8192, 40000, 0}, {8193, 40000, 77}, {20000, 40000, 9}, {20000, 12345, 11000},
                          {9000, 700, 650}, {20000, 16384, 8192}};
    for (const Case& c : cases) {
        qmtest::TempDir dir;
        const Bytes plain = qmtest::FormulaPlaintext(c.length);
        qmtest::writeFile(dir.file("plain"), plain);
        qm::KeyRecord fileKey = qmtest::WriteKey(dir.file("k.pad"), qmtest::FormulaPad(c.padSize), c.start);
        qm::KeyRecord bufferKey = fileKey;
        ASSERT_TRUE(qm::EncryptFile(1, 0, "same", dir.file("plain"), dir.file("cipher"), fileKey));
        Bytes cipher(c.length + 4);
        ASSERT_EQ(qm::EncryptBuffer(1, 0, "same", Size(plain), plain.data(), cipher.data(), bufferKey),
                  Size(cipher));
        EXPECT_EQ(qmtest::readFile(dir.file("cipher")), cipher) << c.length << "/" << c.padSize;

        // Either form decrypts what the other made.
        Bytes back(c.length);
        const Bytes fromFile = qmtest::readFile(dir.file("cipher"));
        ASSERT_EQ(qm::EncryptBuffer(0, 0, "same", Size(fromFile), fromFile.data(), back.data(), bufferKey),
                  Size(plain));
        EXPECT_EQ(back, plain);
        ASSERT_TRUE(qm::EncryptFile(0, 0, "same", dir.file("cipher"), dir.file("back"), fileKey));
        EXPECT_EQ(qmtest::readFile(dir.file("back")), plain);
    }
}

} // namespace
