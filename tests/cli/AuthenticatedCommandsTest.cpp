// The authenticated form through the commands a user runs: files binary and armored, and text,
// chosen by --authenticate (or the setting), read back without being asked for; any change is
// refused as a wrong password or changed data, and then nothing is written or deleted.

#include "cli/CliTestSupport.h"

#include <filesystem>

namespace qmtest {
namespace {

using AuthenticatedCommandsTest = CliTest;

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

std::string ReadText(const std::string& path)
{
    // The file's bytes as a string, so cipher text can be compared and edited character by
    // character.
    const std::vector<std::uint8_t> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(AuthenticatedCommandsTest, FilesRoundTripAndAChangedByteIsRefusedKeepingEverything)
{
    useNewKey(1 << 18);
    const auto plain = SampleBytes(20000, 3);
    for (const bool armor : {false, true}) {
        SCOPED_TRACE(armor ? "armored" : "binary");
        writeFile(path("doc.bin"), plain);
        // Binary cipher files take the .qmk suffix, armored ones .asc.
        const std::string cipher = armor ? "doc.bin.asc" : "doc.bin.qmk";
        std::vector<std::string> encrypt{"encrypt", "--authenticate", "--password-file", "pw", "doc.bin"};
        std::vector<std::string> decrypt{"decrypt", "--delete", "--password-file", "pw", cipher};
        if (armor) {
            // Options go right after the command name, at index 1.
            encrypt.insert(encrypt.begin() + 1, "--armor");
            decrypt.insert(decrypt.begin() + 1, "--armor");
        }
        CliResult result = cli(encrypt);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string made = ReadText(path(cipher));
        // The binary authenticated form is exactly 32 bytes longer than the data; the armored form
        // begins with its marker.
        EXPECT_TRUE(armor ? made.starts_with("QuillmarkAuthedA") : made.size() == plain.size() + 32);

        // One changed byte in the middle of the data: refused, no output, the cipher file kept.
        std::string changed = made;
        const std::size_t at = changed.size() / 2;
        // In armored text the change stays inside the alphabet (A and B swap), so the decoder
        // cannot skip it as a stray character; in binary, the lowest bit of one byte is flipped.
        changed[at] = armor ? (changed[at] == 'A' ? 'B' : 'A') : static_cast<char>(changed[at] ^ 0x01);
        writeFile(path(cipher), changed);
        result = cli(decrypt);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("wrong password or changed data"), std::string::npos) << result.err;
        // ~doc.bin is the name the decrypted output would take.
        EXPECT_FALSE(Exists(path("~doc.bin")));
        EXPECT_EQ(ReadText(path(cipher)), changed) << "kept despite --delete";

        // Unchanged, it decrypts without being asked for the form, and --delete may remove it.
        writeFile(path(cipher), made);
        result = cli(decrypt);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(readFile(path("~doc.bin")), plain);
        EXPECT_FALSE(Exists(path(cipher)));
        // Removed so that on the next pass the check that a refusal leaves no output starts from a
        // folder without it.
        std::filesystem::remove(path("~doc.bin"));
    }
}

TEST_F(AuthenticatedCommandsTest, TextRoundTripsAndAWrongPasswordIsRefused)
{
    useNewKey(1 << 16);
    const std::string plain = "Treffen um zehn.\r\n";
    CliResult result = cli({"text-encrypt", "--authenticate", "--password-file", "pw"}, plain);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string cipher = result.out;
    EXPECT_TRUE(cipher.starts_with("QuillmarkAuthedA"));
    result = cli({"text-decrypt", "--password-file", "pw"}, cipher);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The CR LF of the input comes back as a lone LF.
    EXPECT_EQ(result.out, "Treffen um zehn.\n");

    writeFile(path("wrong"), std::string("nicht das Passwort\n"));
    // A wrong password is reported with the same message as changed data, and nothing reaches
    // standard output.
    result = cli({"text-decrypt", "--force", "--password-file", "wrong"}, cipher);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("wrong password or changed data"), std::string::npos) << result.err;

    // --no-authenticate writes the standard form, which has no marker.
    result = cli({"text-encrypt", "--no-authenticate", "--password-file", "pw"}, plain);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(result.out.starts_with("QuillmarkAuthedA"));
}

TEST_F(AuthenticatedCommandsTest, VerboseSaysWhatWasWrittenAndVerified)
{
    useNewKey(1 << 16);
    writeFile(path("doc.bin"), SampleBytes(3000, 4));
    ASSERT_EQ(cli({"encrypt", "--authenticate", "--password-file", "pw", "doc.bin"}).exitCode, 0);
    // Without --verbose, decrypt says nothing about verification.
    CliResult quiet = cli({"decrypt", "--password-file", "pw", "doc.bin.qmk"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("verified"), std::string::npos) << "said only when asked for: " << quiet.err;

    // Removed so the verbose run finds the folder as the quiet run did.
    std::filesystem::remove(path("~doc.bin"));
    CliResult told = cli({"decrypt", "--verbose", "--password-file", "pw", "doc.bin.qmk"});
    ASSERT_EQ(told.exitCode, 0) << told.err;
    // The message names the folder the output went to, the parent of ~doc.bin.
    const std::string folder = std::filesystem::path(path("~doc.bin")).parent_path().string();
    EXPECT_NE(told.err.find("1 file(s) written to '" + folder + "'"), std::string::npos) << told.err;
    EXPECT_NE(told.err.find("1 authenticated file(s) verified unchanged"), std::string::npos) << told.err;

    const CliResult text = cli({"text-encrypt", "--authenticate", "--password-file", "pw"}, "Hallo\r\n");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const CliResult back = cli({"text-decrypt", "--verbose", "--password-file", "pw"}, text.out);
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_NE(back.err.find("verified unchanged"), std::string::npos) << back.err;
}

} // namespace
} // namespace qmtest
