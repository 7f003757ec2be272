// One key used by programs started at the same moment from two working directories (each with
// its own settings file, one reaching the key through a link): the lock and the user's record
// of positions give every run pad of its own.

#include "cli/CliTestSupport.h"

#include "armor/Ascii6Text.h"
#include "engine/Cipher.h"
#include "engine/KeyHeader.h"
#include "ops/PadLedger.h"
#include "ops/PadRecord.h"
#include "platform/FileLock.h"

#include <algorithm>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace qmtest {
namespace {

using KeyPositionsTest = CliTest;

// The pad offset that an encryption hid in its header.
std::uint32_t StartOffset(const std::vector<std::uint8_t>& cipher, const std::string& password, qm::KeyRecord key)
{
    qm::CipherContext context;
    EXPECT_TRUE(qm::InitCipherContext(qm::Direction::Decrypt, password, qm::kBuiltInParameters, key, 1, context));
    const std::uint32_t offset = qm::DecodeKeyHeader(cipher.data(), context.digest, context.headerStateA,
                                                     context.headerStateB, qm::kBuiltInParameters);
    qm::WipeCipherContext(context);
    return offset;
}

TEST_F(KeyPositionsTest, ProgramsStartedTogetherNeverShareKey)
{
    constexpr int kPairs = 50;
    constexpr std::size_t kTextBytes = 700;
    std::filesystem::create_directory(path("a"));
    std::filesystem::create_directory(path("b"));
    writeFile(path("k.pad"), SampleBytes(2 * kPairs * kTextBytes + 4096, 7));
    ASSERT_EQ(::symlink(path("k.pad").c_str(), path("b/link.pad").c_str()), 0);
    const std::string passwordFile = path("pw");
    ASSERT_EQ(RunCli(path("a"), {"use-key", path("k.pad")}).exitCode, 0);
    ASSERT_EQ(RunCli(path("b"), {"use-key", "link.pad"}).exitCode, 0);

    const std::string plain(kTextBytes, 'p');
    std::vector<std::uint32_t> starts;
    for (int pair = 0; pair < kPairs; ++pair) {
        CliResult results[2];
        std::thread other([&] {
            results[1] = RunCli(path("b"), {"text-encrypt", "--password-file", passwordFile}, plain);
        });
        results[0] = RunCli(path("a"), {"text-encrypt", "--password-file", passwordFile}, plain);
        other.join();
        for (const CliResult& result : results) {
            ASSERT_EQ(result.exitCode, 0) << result.err;
            starts.push_back(StartOffset(qm::Ascii6DecodeText(result.out), kPasswordWin1252, libraryKey()));
        }
    }
    std::sort(starts.begin(), starts.end());
    for (std::size_t i = 1; i < starts.size(); ++i)
        ASSERT_GE(starts[i], starts[i - 1] + kTextBytes)
            << "runs starting at " << starts[i - 1] << " and " << starts[i];
}

// A program that cannot get the lock waits a few seconds, then stops without spending pad.
TEST_F(KeyPositionsTest, BusyLockStopsTheEncryption)
{
    useNewKey(1 << 16);
    ASSERT_TRUE(qm::MakePrivateFolder(qm::PadRecordFolder())); // the program's user is this test's
    const qm::FileLock other(qm::PadLockPath(), std::chrono::milliseconds(0));
    ASSERT_TRUE(other.held());
    const CliResult result = cli({"text-encrypt", "--password-file", "pw"}, "text");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("another Quillmark program is reserving key right now"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(savedSettings().keys[0].consumed, 0u);
}

// A reservation that cannot reach the disk stops every command that would spend pad, before it
// writes anything or reads a pad byte (consumption is on, so a read pad byte would show).
TEST_F(KeyPositionsTest, UnsavablePositionEncryptsNothing)
{
    writeFile(path("quillmark.INI"), "[Quillmark]\r\nConsumeKey=1\r\n");
    useNewKey(1 << 17); // room for the self-test's four encryptions
    const auto pad = readFile(path("k.pad"));
    writeFile(path("doc"), SampleBytes(3000, 2));
    std::filesystem::permissions(path("quillmark.INI"), std::filesystem::perms::owner_read);
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    const std::vector<std::vector<std::string>> commands = {
        {"encrypt", "--password-file", "pw", "doc"},
        {"encrypt", "--armor", "--password-file", "pw", "doc"},
        {"text-encrypt", "--password-file", "pw"},
        {"selftest", "--password-file", "pw", "doc"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const CliResult result = cli(args, "some text");
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("cannot save the key position to '" + path("quillmark.INI") + "'"), std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(std::filesystem::exists(path("doc.qmk")) || std::filesystem::exists(path("doc.asc")));
        EXPECT_EQ(readFile(path("k.pad")), pad);
    }
}

// use-key takes the file it is given: never a history entry whose path merely begins with the
// name, and a link is kept under the path of the file it leads to.
TEST_F(KeyPositionsTest, UseKeyTakesExactlyTheChosenFile)
{
    useNewKey(4096, "a.pad.old");
    writeFile(path("a.pad"), SampleBytes(4096, 3));
    ASSERT_EQ(::symlink(path("a.pad").c_str(), path("link.pad").c_str()), 0);
    for (const char* chosen : {"a.pad", "link.pad", "./a.pad"}) {
        const CliResult result = cli({"use-key", chosen});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const qm::Settings settings = savedSettings();
        EXPECT_EQ(settings.keys[0].path, path("a.pad")) << chosen;
        EXPECT_EQ(settings.keyCount, 2) << chosen;
    }
}

} // namespace
} // namespace qmtest
