// text-encrypt and text-decrypt: standard input to standard output in the editor's form.

#include "cli/CliTestSupport.h"

#include "armor/Ascii6Text.h"
#include "engine/Encrypt.h"

namespace qmtest {
namespace {

using TextCommandsTest = CliTest;

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST_F(TextCommandsTest, EncryptedTextIsTheEditorsFormAndDecryptsToEveryByte)
{
    useNewKey(4096);
    // CR LF, a bare LF, a zero byte and high bytes come back as they are.
    const std::string plain = std::string("line one\r\nline two\nnul:") + '\0' + "\xFC\xE9 end";
    const CliResult encrypted = cli({"text-encrypt", "--password-file", "pw"}, plain);
    ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;

    // Lines of 40 characters, every one ending in CR LF.
    const std::string& text = encrypted.out;
    ASSERT_GE(text.size(), 2u);
    for (std::size_t start = 0, end; start < text.size(); start = end + 2) {
        end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 40u);
        if (end + 2 < text.size()) {
            EXPECT_EQ(end - start, 40u);
        }
    }
    EXPECT_EQ(qm::Ascii6EncodeBytes(qm::Ascii6DecodeText(text)), text);

    // The desktop program's calls decrypt it with the password's Windows-1252 bytes.
    const std::vector<std::uint8_t> cipher = qm::Ascii6DecodeText(text);
    std::vector<std::uint8_t> restored(cipher.size());
    qm::KeyRecord key = libraryKey();
    const auto length = static_cast<std::int32_t>(cipher.size());
    ASSERT_EQ(
        qm::EncryptBuffer(qm::Direction::Decrypt, false, kPasswordWin1252, length, cipher.data(), restored.data(), key),
        length - 4);
    restored.resize(static_cast<std::size_t>(length - 4));
    EXPECT_EQ(restored, Bytes(plain));

    // Any layout is accepted: one long line, indented, with blanks around it.
    std::string rewrapped = "   ";
    for (const char c : text)
        if (c != '\r' && c != '\n')
            rewrapped += c;
    rewrapped += "  \n\n";
    const CliResult decrypted = cli({"text-decrypt", "--password-file", "pw"}, rewrapped);
    ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, plain);
    EXPECT_EQ(savedSettings().keys[0].consumed, plain.size());
}

TEST_F(TextCommandsTest, TextMadeByTheLibraryDecrypts)
{
    useNewKey(4096);
    const std::string plain = "from the desktop\r\n";
    std::vector<std::uint8_t> cipher(plain.size() + 4);
    qm::KeyRecord key = libraryKey();
    ASSERT_EQ(qm::EncryptBuffer(qm::Direction::Encrypt, false, kPasswordWin1252,
                                static_cast<std::int32_t>(plain.size()),
                                reinterpret_cast<const std::uint8_t*>(plain.data()), cipher.data(), key),
              static_cast<std::int32_t>(cipher.size()));
    const CliResult result = cli({"text-decrypt", "--password-file", "pw"}, qm::Ascii6EncodeBytes(cipher));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, plain);
}

TEST_F(TextCommandsTest, RefusalsLeaveTheKeyUnspent)
{
    useNewKey(10);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string message;
    };
    writeFile(path("omega"), std::string("\xCE\xA9mega\n")); // Greek capital omega: not in Windows-1252
    writeFile(path("empty"), std::string());
    const Case cases[] = {
        {"key too short", {"text-encrypt", "--password-file", "pw"}, "eleven byte", "not enough unused key"},
        {"password not representable", {"text-encrypt", "--password-file", "omega"}, "short", "Windows-1252"},
        {"empty password file", {"text-encrypt", "--password-file", "empty"}, "short", "is empty"},
        {"no terminal", {"text-encrypt"}, "short", "--password-file"},
        {"no cipher text", {"text-decrypt", "--password-file", "pw"}, " \r\n \r\n", "no cipher text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult result = cli(c.args, c.input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    EXPECT_EQ(savedSettings().keys[0].consumed, 0u);
}

} // namespace
} // namespace qmtest
