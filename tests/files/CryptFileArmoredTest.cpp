/*
 * Tests CryptFileArmored, which encrypts a file against a pad described by a KeyRecord and writes
 * the result as six-bit text, or reads such text and decrypts it. The fixture gives each test a
 * fresh folder with a "tmp" subfolder that TMP names, and a 100000-byte pad. The tests check known
 * answers from engine.json and equality with Ascii6EncodeBytes of EncryptFile's binary output.
 * They also check that rewrapped, indented text still decrypts and that no "~qmka" temporary is
 * left after success or failure. Finally they check that the input is never overwritten and how a
 * missing temporary folder is handled.
 */
#include "files/CryptFileArmored.h"

#include "armor/Ascii6Text.h"
#include "engine/Encrypt.h"
#include "engine/Random.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using qmtest::readFile;
using qmtest::writeFile;

// Takes two hex digits at a time, so "0aff" gives {0x0a, 0xff}; a trailing odd digit is dropped,
// and std::stoi throws on a non-hex pair.
Bytes fromHex(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    return bytes;
}

// Fills the pad with a fixed pattern, byte i being (i*37+11)%256, e.g. 11, 48, 85 for i = 0, 1, 2;
// since 37 is odd, the pattern repeats every 256 bytes.
Bytes padBytes(std::size_t size)
{
    Bytes pad(size);
    for (std::size_t i = 0; i < size; ++i)
        pad[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
    return pad;
}

// Gives the plain text a pattern unlike the pad's: (i*7+3)%256, i.e. 3, 10, 17 and so on.
Bytes plainBytes(std::size_t size)
{
    Bytes plain(size);
    for (std::size_t i = 0; i < size; ++i)
        plain[i] = static_cast<std::uint8_t>((i * 7 + 3) % 256);
    return plain;
}

std::string asText(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// rfind at position 0 only matches at the start, so this counts the entries whose name begins with
// "~qmka".
std::size_t countTempFiles(const std::string& dir)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        count += entry.path().filename().string().rfind("~qmka", 0) == 0;
    return count;
}

using qmtest::ScopedEnv;

class CryptFileArmoredTest : public testing::Test {
protected:
    // The tmp folder must exist before each test, because TMP points there; the key file and the
    // record's size and writable fields are set to match the 100000-byte pad.
    void SetUp() override
    {
        ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
        writeFile(key.path, padBytes(100000));
        key.size = 100000;
        key.writable = 1;
    }
    qmtest::TempDir dir;
    // Members are built in declaration order: dir must exist before tmp takes a path from it, and
    // tmp must be set before tmpVariable points TMP at it.
    const std::string tmp = dir.file("tmp");
    ScopedEnv tmpVariable{"TMP", tmp};
    qm::KeyRecord key{0, 0, 0, dir.file("key.pad")};
    const std::string plain = dir.file("letter.txt");
    const std::string armored = dir.file("letter.txt.asc");
    const std::string restored = dir.file("~letter.txt");
    const std::string password = "Geheimnis";
};

TEST_F(CryptFileArmoredTest, MatchesKnownAnswers)
{
    std::ifstream in(QUILLMARK_TEST_DATA "/engine.json");
    ASSERT_TRUE(in) << "missing engine.json";
    const nlohmann::json vectors = nlohmann::json::parse(in);
    ASSERT_FALSE(vectors.at("encryptFile").empty());
    for (const auto& entry : vectors.at("encryptFile")) {
        const auto length = entry.at("length").get<std::size_t>();
        SCOPED_TRACE("length " + std::to_string(length));
        // A row that read past the pad's end when encryption still wrapped is reproduced on a key
        // that repeats the pad: encryption no longer wraps, and meets the same bytes there.
        const Bytes pad = padBytes(entry.at("padSize").get<std::size_t>());
        // The key is at least consumedAfter bytes long and repeats the pad; e.g. padSize 1000 and
        // consumedAfter 1300 give bytes 1000 to 1299 equal to bytes 0 to 299.
        Bytes repeated(std::max<std::size_t>(pad.size(), entry.at("consumedAfter").get<std::size_t>()));
        for (std::size_t i = 0; i < repeated.size(); ++i)
            repeated[i] = pad[i % pad.size()];
        writeFile(key.path, repeated);
        key.size = static_cast<std::uint32_t>(repeated.size());
        // Encryption begins at the vector's start offset, and the record must then move on to
        // consumedAfter.
        key.consumed = entry.at("start").get<std::uint32_t>();
        const qm::RandomParameters generator{entry.at("mul").get<std::uint32_t>(),
                                             entry.at("add").get<std::uint32_t>()};
        const std::string secret = asText(fromHex(entry.at("passwordHex").get<std::string>()));
        writeFile(plain, plainBytes(length));

        ASSERT_TRUE(qm::CryptFileArmored(qm::Direction::Encrypt, false, secret, generator, plain, armored, key));
        EXPECT_EQ(key.consumed, entry.at("consumedAfter").get<std::uint32_t>());
        const std::string text = asText(readFile(armored));
        const std::string head = entry.at("ascii6Head").get<std::string>();
        EXPECT_EQ(text.substr(0, head.size()), head);

        const Bytes cipher = qm::Ascii6DecodeText(text);
        // The binary cipher is always the plain length plus four bytes, the header that decryption
        // needs.
        ASSERT_EQ(cipher.size(), length + 4);
        const Bytes cipherHead = fromHex(entry.at("cipherHeadHex").get<std::string>());
        const Bytes cipherTail = fromHex(entry.at("cipherTailHex").get<std::string>());
        EXPECT_TRUE(std::equal(cipherHead.begin(), cipherHead.end(), cipher.begin()));
        // Reverse iterators line the tail vector up with the cipher's end, so its last byte is
        // compared with the cipher's last byte.
        EXPECT_TRUE(std::equal(cipherTail.rbegin(), cipherTail.rend(), cipher.rbegin()));

        const std::uint32_t consumed = key.consumed;
        ASSERT_TRUE(qm::CryptFileArmored(qm::Direction::Decrypt, false, secret, generator, armored, restored, key));
        EXPECT_EQ(readFile(restored), plainBytes(length));
        // Decrypting reads pad bytes already used and must leave the consumed offset where
        // encryption put it.
        EXPECT_EQ(key.consumed, consumed);
    }
}

TEST_F(CryptFileArmoredTest, OutputIsTheTextOfTheBinaryCipherFile)
{
    writeFile(plain, plainBytes(20000));
    // A copy of the record lets both encryptions start at the same offset, so their consumption
    // can be compared.
    qm::KeyRecord binaryKey = key;
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, password, qm::kBuiltInParameters, plain,
                                dir.file("letter.txt.qmk"), binaryKey));
    ASSERT_TRUE(
        qm::CryptFileArmored(qm::Direction::Encrypt, false, password, qm::kBuiltInParameters, plain, armored, key));
    EXPECT_EQ(key.consumed, binaryKey.consumed);
    const std::string text = asText(readFile(armored));
    EXPECT_EQ(text, qm::Ascii6EncodeBytes(readFile(dir.file("letter.txt.qmk"))));
    EXPECT_EQ(countTempFiles(tmp), 0u);
}

TEST_F(CryptFileArmoredTest, RewrappedAndIndentedTextDecrypts)
{
    const Bytes data = plainBytes(5000);
    writeFile(plain, data);
    ASSERT_TRUE(
        qm::CryptFileArmored(qm::Direction::Encrypt, false, password, qm::kBuiltInParameters, plain, armored, key));
    // Removes every line break and rewraps the characters at 64 to a line, with a leading newline
    // and a four-space indent, to show that layout does not matter when reading.
    std::string characters;
    for (char c : asText(readFile(armored)))
        if (c != '\r' && c != '\n')
            characters += c;
    std::string rewrapped = "\n";
    for (std::size_t at = 0; at < characters.size(); at += 64)
        rewrapped += "    " + characters.substr(at, 64) + "\n";
    writeFile(armored, rewrapped);

    ASSERT_TRUE(
        qm::CryptFileArmored(qm::Direction::Decrypt, false, password, qm::kBuiltInParameters, armored, restored, key));
    EXPECT_EQ(readFile(restored), data);
    EXPECT_EQ(countTempFiles(tmp), 0u);
}

TEST_F(CryptFileArmoredTest, LeavesNoTemporaryFileAfterFailures)
{
    writeFile(plain, plainBytes(100));
    // missing input, missing key file (fails after the temporary file was written), decrypting a
    // text too short to hold a header
    EXPECT_FALSE(qm::CryptFileArmored(qm::Direction::Encrypt, false, password, qm::kBuiltInParameters,
                                      dir.file("missing"), armored, key));
    EXPECT_FALSE(qm::CryptFileArmored(qm::Direction::Decrypt, false, password, qm::kBuiltInParameters,
                                      dir.file("missing"), restored, key));
    qm::KeyRecord noKey = key;
    // The key path no longer exists, so the call fails only after the temporary file has been
    // written, which is the case the cleanup check needs.
    noKey.path = dir.file("missing.pad");
    EXPECT_FALSE(
        qm::CryptFileArmored(qm::Direction::Encrypt, false, password, qm::kBuiltInParameters, plain, armored, noKey));
    writeFile(armored, std::string("hJ2Y\r\n"));
    EXPECT_FALSE(
        qm::CryptFileArmored(qm::Direction::Decrypt, false, password, qm::kBuiltInParameters, armored, restored, key));
    EXPECT_EQ(countTempFiles(tmp), 0u);
}

TEST_F(CryptFileArmoredTest, NeverWritesOverItsOwnInput)
{
    const Bytes data = plainBytes(300);
    writeFile(plain, data);
    // The link, the plain path and the path with "/./" all name the same file, and each must be
    // refused in both directions.
    ASSERT_EQ(::symlink(plain.c_str(), dir.file("link").c_str()), 0);
    for (const std::string& output : {plain, dir.path() + "/./letter.txt", dir.file("link")}) {
        EXPECT_FALSE(
            qm::CryptFileArmored(qm::Direction::Encrypt, false, password, qm::kBuiltInParameters, plain, output, key))
            << output;
        EXPECT_FALSE(
            qm::CryptFileArmored(qm::Direction::Decrypt, false, password, qm::kBuiltInParameters, plain, output, key))
            << output;
        EXPECT_EQ(readFile(plain), data) << output;
    }
    // Every refusal happens before any pad byte is used.
    EXPECT_EQ(key.consumed, 0u);
    EXPECT_EQ(countTempFiles(tmp), 0u);
}

TEST_F(CryptFileArmoredTest, UsesTmpAndFailsCleanlyWithoutATemporaryDirectory)
{
    // A user who can write to the root can write anywhere, so the unwritable-folder setup would
    // prove nothing.
    if (::access("/", W_OK) == 0)
        GTEST_SKIP() << "the root directory is writable: run the tests as an unprivileged user";
    writeFile(plain, plainBytes(100));
    const std::string locked = dir.file("locked");
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    const fs::path oldCwd = fs::current_path();
    // The working folder is made unwritable and TMPDIR is removed, so the only other place for a
    // temporary file is whatever TMP names.
    fs::current_path(locked);
    ScopedEnv noTmpdir("TMPDIR", std::nullopt);
    {
        // TMP names a folder that does not exist, so no temporary file can be made; the call fails
        // with no output and no pad used.
        ScopedEnv noTmp("TMP", dir.file("missing"));
        EXPECT_FALSE(
            qm::CryptFileArmored(qm::Direction::Encrypt, false, password, qm::kBuiltInParameters, plain, armored, key));
        EXPECT_FALSE(fs::exists(armored));
        EXPECT_EQ(key.consumed, 0u);
    }
    // The only writable place is the folder that TMP names.
    EXPECT_TRUE(
        qm::CryptFileArmored(qm::Direction::Encrypt, false, password, qm::kBuiltInParameters, plain, armored, key));
    // Restores the working folder so that later tests and TempDir cleanup do not run inside the
    // locked folder.
    fs::current_path(oldCwd);
    EXPECT_EQ(countTempFiles(tmp), 0u);
}

} // namespace
