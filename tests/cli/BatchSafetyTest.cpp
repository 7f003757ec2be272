// Batches that cannot lose a file: one named twice, a plain-form file where authentication is
// asked for, and a self-test that spends only the pad of the form the settings choose.

#include "cli/CliTestSupport.h"

#include <filesystem>

namespace qmtest {
namespace {

using BatchSafetyTest = CliTest;

// A file named twice, by another spelling or a link, is processed once, with the default workers
// and --delete, in both directions.
TEST_F(BatchSafetyTest, AFileNamedTwiceIsProcessedOnceAndNeverLost)
{
    useNewKey(8 << 20);
    const auto plain = SampleBytes(2 << 20, 7); // long enough that a second copy would still be reading
    writeFile(path("a.bin"), plain);
    writeFile(path("small.bin"), SampleBytes(100, 8));

    CliResult result = cli({"encrypt", "--delete", "--password-file", "pw", "a.bin", "small.bin", "./a.bin"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "a.bin.qmk\nsmall.bin.qmk\n");
    EXPECT_NE(result.err.find("warning: './a.bin' names the same file as 'a.bin'"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(path("a.bin")));

    std::filesystem::create_symlink("a.bin.qmk", path("link.qmk"));
    result = cli({"decrypt", "--delete", "--password-file", "pw", "a.bin.qmk", "small.bin.qmk", "link.qmk"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "~a.bin\n~small.bin\n");
    EXPECT_NE(result.err.find("warning: 'link.qmk' names the same file as 'a.bin.qmk'"), std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(path("~a.bin")), plain);
}

// With Authenticate on, a cipher file of the plain form is decrypted but said to be
// unauthenticated; its source and its pad stay unless --allow-plain says otherwise.
TEST_F(BatchSafetyTest, APlainFormFileUnderAuthenticationKeepsSourceAndPadUnlessAllowed)
{
    useNewKey(1 << 16);
    const auto plain = SampleBytes(5000, 3);
    writeFile(path("doc.bin"), plain);
    ASSERT_EQ(cli({"encrypt", "--no-authenticate", "--password-file", "pw", "doc.bin"}).exitCode, 0);
    const auto saved = readFile(path("quillmark.INI"));
    std::string ini(saved.begin(), saved.end());
    for (const std::string setting : {"ConsumeKey=", "Authenticate="}) {
        const std::size_t at = ini.find(setting + "0");
        ASSERT_NE(at, std::string::npos) << ini;
        ini[at + setting.size()] = '1';
    }
    writeFile(path("quillmark.INI"), ini);
    const auto pad = readFile(path("k.pad"));

    // A source kept under --delete fails the run, as a linked source does.
    CliResult result = cli({"decrypt", "--delete", "--password-file", "pw", "doc.bin.qmk"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "~doc.bin\n");
    EXPECT_NE(result.err.find("warning: doc.bin.qmk: not authenticated"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(path("~doc.bin")), plain);
    EXPECT_TRUE(std::filesystem::exists(path("doc.bin.qmk"))) << "the source stays";
    EXPECT_EQ(readFile(path("k.pad")), pad) << "no pad erased";

    result = cli({"decrypt", "--delete", "--allow-plain", "--password-file", "pw", "doc.bin.qmk"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("warning: doc.bin.qmk: not authenticated"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(path("doc.bin.qmk")));
    EXPECT_NE(readFile(path("k.pad")), pad) << "its pad erased as --allow-plain allows";
}

// With Authenticate off the self-test round-trips the plain form only: binary and armored, two
// encryptions a file, so a 100-byte file moves the key by two windows and a small key serves.
TEST_F(BatchSafetyTest, TheSelfTestSpendsThePadOfTheChosenFormOnly)
{
    useNewKey(30000);
    writeFile(path("a.bin"), SampleBytes(100, 4));
    const CliResult result = cli({"selftest", "--password-file", "pw", "a.bin"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Test passed.\n");
    EXPECT_EQ(savedSettings().keys[0].consumed, 30000u) << "two windows each, up to the key's end";
}

// A key on record for this user, used from another working folder whose settings file does not
// know it, is never an output's target (here CipherSuffix=.pad names it), found as a file.
TEST_F(BatchSafetyTest, AnOutputNeverReplacesAKeyOnRecord)
{
    std::filesystem::create_directory(path("wd"));
    writeFile(path("wd/pad.pad"), SampleBytes(1 << 20, 5));
    ASSERT_EQ(cli({"use-key", "wd/pad.pad"}).exitCode, 0);
    writeFile(path("msg"), SampleBytes(100, 6));
    ASSERT_EQ(cli({"encrypt", "--password-file", "pw", "msg"}).exitCode, 0); // the key is on record now
    const auto pad = readFile(path("wd/pad.pad"));

    std::filesystem::remove(path("quillmark.INI"));
    useNewKey(1 << 16, "other.pad");
    const auto saved = readFile(path("quillmark.INI"));
    std::string ini(saved.begin(), saved.end());
    ini.replace(ini.find("CipherSuffix=.qmk"), 17, "CipherSuffix=.pad");
    writeFile(path("quillmark.INI"), ini);
    writeFile(path("wd/pad"), SampleBytes(100, 7));

    const CliResult result = cli({"encrypt", "--password-file", "pw", "wd/pad"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(readFile(path("wd/pad.pad")), pad) << "the used key is untouched";
}

} // namespace
} // namespace qmtest
