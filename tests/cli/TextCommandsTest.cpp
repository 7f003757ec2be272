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

// --bytes: the bytes of standard input are encrypted and given back as they are.
TEST_F(TextCommandsTest, EncryptedTextIsTheEditorsFormAndBytesComeBackAsTheyAre)
{
    useNewKey(4096);
    // CR LF, a bare LF, a zero byte and high bytes (no UTF-8) come back as they are.
    const std::string plain = std::string("line one\r\nline two\nnul:") + '\0' + "\xFC\xE9 end";
    const CliResult encrypted = cli({"text-encrypt", "--bytes", "--password-file", "pw"}, plain);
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
    ASSERT_EQ(qm::EncryptBuffer(qm::Direction::Decrypt, false, kPasswordWin1252, qm::kBuiltInParameters, length,
                                cipher.data(), restored.data(), key),
              length - 4);
    restored.resize(static_cast<std::size_t>(length - 4));
    EXPECT_EQ(restored, Bytes(plain));

    // Any layout is accepted: one long line, indented, with blanks around it.
    std::string rewrapped = "   ";
    for (const char c : text)
        if (c != '\r' && c != '\n')
            rewrapped += c;
    rewrapped += "  \n\n";
    const CliResult decrypted = cli({"text-decrypt", "--bytes", "--password-file", "pw"}, rewrapped);
    ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, plain);
    EXPECT_EQ(savedSettings().keys[0].consumed, plain.size());
}

// The editor's text as it goes on the pad: Windows-1252 with CR LF (what the desktop program's
// EditorTextToBytes makes of "Grüße, 5 €" and the next line).
const std::string kEditorBytes =
    "Gr\xFC\xDF"
    "e, 5 \x80\r\nStra\xDF"
    "e\r\n";
const std::string kTerminalText =
    "Gr\xC3\xBC\xC3\x9F"
    "e, 5 \xE2\x82\xAC\nStra\xC3\x9F"
    "e\n";

std::string EditorEncrypts(const std::string& bytes, qm::KeyRecord key)
{
    std::vector<std::uint8_t> cipher(bytes.size() + 4);
    const auto length = static_cast<std::int32_t>(bytes.size());
    if (qm::EncryptBuffer(qm::Direction::Encrypt, false, kPasswordWin1252, qm::kBuiltInParameters, length,
                          reinterpret_cast<const std::uint8_t*>(bytes.data()), cipher.data(), key) != length + 4)
        return {};
    return qm::Ascii6EncodeBytes(cipher);
}

std::string EditorDecrypts(const std::string& text, qm::KeyRecord key)
{
    const std::vector<std::uint8_t> cipher = qm::Ascii6DecodeText(text);
    std::vector<std::uint8_t> plain(cipher.size());
    const auto length = static_cast<std::int32_t>(cipher.size());
    const std::int32_t n = qm::EncryptBuffer(qm::Direction::Decrypt, false, kPasswordWin1252, qm::kBuiltInParameters,
                                             length, cipher.data(), plain.data(), key);
    return n < 0 ? std::string("(failed)") : std::string(plain.begin(), plain.begin() + n);
}

// A text read in the desktop program, at a peer or here gives the same characters, both ways.
TEST_F(TextCommandsTest, TextsRoundTripWithTheEditorAsWindows1252WithCrLf)
{
    useNewKey(4096);
    // Desktop to terminal: the terminal gets UTF-8 with its own line ends.
    CliResult result = cli({"text-decrypt", "--password-file", "pw"}, EditorEncrypts(kEditorBytes, libraryKey()));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, kTerminalText);

    // Terminal to desktop: LF and CR LF both arrive as CR LF, umlauts, ß and € as their bytes.
    for (const std::string& typed : {kTerminalText, std::string("Gr\xC3\xBC\xC3\x9F"
                                                                "e, 5 \xE2\x82\xAC\r\nStra\xC3\x9F"
                                                                "e\r\n")}) {
        result = cli({"text-encrypt", "--password-file", "pw"}, typed);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(EditorDecrypts(result.out, libraryKey()), kEditorBytes);
    }
    // A lone CR stays a CR, both ways; the C1 bytes that Windows-1252 leaves free pass too.
    const std::string odd = "a\rb\xC2\x81";
    result = cli({"text-encrypt", "--password-file", "pw"}, odd);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(EditorDecrypts(result.out, libraryKey()), "a\rb\x81");
    result = cli({"text-decrypt", "--password-file", "pw"}, result.out);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, odd);
}

// What Windows-1252 cannot hold is refused before the password, naming the character and where
// it stands; no pad is spent.
TEST_F(TextCommandsTest, CharacterOutsideWindows1252IsRefusedWithNothingSpent)
{
    useNewKey(4096);
    struct Case {
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e\nzwei \xCE\xA9",
         "line 2, column 6: '\xCE\xA9' (U+03A9)"},
        {"ok \xF0\x9F\x98\x80", "line 1, column 4: '\xF0\x9F\x98\x80' (U+1F600)"},
        {"zero\xE2\x80\x8Bwidth", "line 1, column 5: (U+200B)"},
        {"Latin-1 \xFC", "line 1, column 9: bytes that are not UTF-8"},
        {"cut \xE2\x82", "line 1, column 5: bytes that are not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // No password file: a refusal after the question would fail for want of a terminal.
        const CliResult result = cli({"text-encrypt"}, c.input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("standard input, " + c.message + ": Windows-1252"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("nothing was encrypted"), std::string::npos) << result.err;
    }
    EXPECT_EQ(savedSettings().keys[0].consumed, 0u);
    EXPECT_EQ(readFile(path("k.pad")), SampleBytes(4096, 99));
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
