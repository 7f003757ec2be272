// The file commands of the command line meeting sources that are no files, linked sources under
// --delete, missing inputs beside existing outputs, and cipher data opened with the wrong password.

#include "cli/CliTestSupport.h"

#include "engine/Encrypt.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qmtest {
namespace {

namespace fs = std::filesystem;
using HostileFileCommandsTest = CliTest;

constexpr char kWrongPassword[] = "Grusse";

// Killed after ten seconds, so a command that blocks fails instead of hanging the suite.
CliResult RunWithTimeout(const std::string& folder, std::vector<std::string> args)
{
    CliRun run{std::move(args), {}};
    run.killAfterMs = 10000;
    return RunCli(folder, run);
}

TEST_F(HostileFileCommandsTest, SourcesThatAreNoRegularFileAreRefusedWithoutHanging)
{
    useNewKey(1 << 16);
    // A FIFO blocks an opener until the other end is opened, so a command that opened these
    // sources before checking their type would hang here until the ten-second kill.
    ASSERT_EQ(::mkfifo(path("pipe.qmk").c_str(), 0600), 0);
    fs::create_directory(path("folder.qmk"));
    const std::vector<std::vector<std::string>> commands = {
        {"encrypt", "--password-file", "pw"}, {"decrypt", "--password-file", "pw"}, {"encode"}, {"decode"}};
    for (std::vector<std::string> args : commands) {
        SCOPED_TRACE(args[0]);
        // One run gets a named pipe, a folder and a character device, and each must be refused
        // with its own message.
        args.insert(args.end(), {"pipe.qmk", "folder.qmk", "/dev/null"});
        const CliResult result = RunWithTimeout(folder(), args);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        for (const char* source : {"pipe.qmk", "folder.qmk", "/dev/null"})
            EXPECT_NE(result.err.find(std::string(source) + ": not a regular file"), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
    // Even encrypt reserved no pad for any of the refused sources.
    EXPECT_EQ(savedSettings().keys[0].consumed, 0u);
}

// decrypt gone.qmk with gone.qmk missing, or too short to hold a header, must leave an existing
// ~gone alone; outputs that are made are the owner's only, whatever the umask.
TEST_F(HostileFileCommandsTest, FailedRunsLeaveExistingOutputsAndNewOutputsArePrivate)
{
    useNewKey(1 << 16);
    writeFile(path("~gone"), std::string("earlier plain text"));
    // The first pass has no gone.qmk at all, because an empty content writes nothing; the next two
    // passes give it one and three bytes.
    for (const std::string content : {"", "a", "abc"}) {
        if (!content.empty())
            writeFile(path("gone.qmk"), content);
        const CliResult result = cli({"decrypt", "--password-file", "pw", "gone.qmk"});
        EXPECT_EQ(result.exitCode, 1) << content;
        // 18 is the length of "earlier plain text", so the earlier output is still whole.
        EXPECT_EQ(readFile(path("~gone")).size(), 18u) << content;
    }
    writeFile(path("doc"), SampleBytes(100, 3));
    ::chmod(path("doc").c_str(), 0644);
    ASSERT_EQ(cli({"encrypt", "--password-file", "pw", "doc"}).exitCode, 0);
    ASSERT_EQ(cli({"encode", "doc"}).exitCode, 0);
    fs::remove(path("doc"));
    ASSERT_EQ(cli({"decrypt", "--password-file", "pw", "doc.qmk"}).exitCode, 0);
    for (const char* output : {"doc.qmk", "doc.asc", "~doc"}) {
        struct stat info {};
        ASSERT_EQ(::stat(path(output).c_str(), &info), 0) << output;
        // The 07777 mask drops the file-type bits and keeps the permission, setuid, setgid and
        // sticky bits.
        EXPECT_EQ(info.st_mode & 07777, 0600u) << output;
    }
}

TEST_F(HostileFileCommandsTest, LinkedSourcesAreKeptUnderDelete)
{
    useNewKey(1 << 16);
    writeFile(path("target"), SampleBytes(100, 1));
    // The symbolic link "link" points to "target"; the encryption reads through it, but --delete
    // must keep it.
    ASSERT_EQ(::symlink(path("target").c_str(), path("link").c_str()), 0);
    writeFile(path("linked"), SampleBytes(100, 2));
    // "second" gives "linked" a link count of two, so deleting "linked" would not remove its data.
    ASSERT_EQ(::link(path("linked").c_str(), path("second").c_str()), 0);
    const CliResult result = cli({"encrypt", "--delete", "--password-file", "pw", "link", "linked"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("kept the source link: it is a symbolic link"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("kept the source linked: it has other hard links"), std::string::npos) << result.err;
    // Both files are still encrypted and listed in order; exit code 1 comes only from the kept
    // sources.
    EXPECT_EQ(result.out, "link.qmk\nlinked.qmk\n");
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(readFile(path("target")), SampleBytes(100, 1));
    EXPECT_EQ(readFile(path("second")), SampleBytes(100, 2));
}

// A wrong password makes the header point beyond the key: refused without --force, and with it
// decrypted but never deleted.
TEST_F(HostileFileCommandsTest, HeaderBeyondTheKeyIsRefusedUnlessForced)
{
    useNewKey(1 << 16);
    writeFile(path("doc"), SampleBytes(5000, 4));
    writeFile(path("wrong"), std::string(kWrongPassword) + "\n");
    ::chmod(path("wrong").c_str(), 0600); // no warning about a readable password file
    ASSERT_EQ(cli({"encrypt", "--password-file", "pw", "doc"}).exitCode, 0);
    const auto cipher = readFile(path("doc.qmk"));
    // The wrong password must place the header offset at or past the 1 << 16 byte key, or the
    // refusal checked below would not be reached.
    ASSERT_GE(qm::HeaderKeyOffset(kWrongPassword, qm::kBuiltInParameters, cipher.data()), 1u << 16)
        << "pick another wrong password";
    const CliResult text = cli({"text-encrypt", "--password-file", "pw"}, "a line of text\r\n");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // This snapshot lets the forced text decryption further down be checked for leaving the pad
    // bytes unchanged.
    const auto pad = readFile(path("k.pad"));

    CliResult result = cli({"decrypt", "--delete", "--password-file", "wrong", "doc.qmk"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("points beyond the end of the key"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(path("~doc")));
    // The refused run left the cipher file byte for byte as it was.
    EXPECT_EQ(readFile(path("doc.qmk")), cipher);

    result = cli({"decrypt", "--delete", "--force", "--password-file", "wrong", "doc.qmk"});
    EXPECT_EQ(result.exitCode, 1) << "the kept source fails --delete";
    EXPECT_EQ(result.out, "~doc\n");
    EXPECT_NE(result.err.find("keeping the cipher file"), std::string::npos) << result.err;
    // A source kept for a reason is reported by that reason, never as a failed deletion.
    EXPECT_EQ(result.err.find("could not delete"), std::string::npos) << "it was kept on purpose: " << result.err;
    EXPECT_EQ(readFile(path("doc.qmk")), cipher);

    result = cli({"text-decrypt", "--password-file", "wrong"}, text.out);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find("points beyond the end of the key"), std::string::npos) << result.err;
    result = cli({"text-decrypt", "--force", "--password-file", "wrong"}, text.out);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFile(path("k.pad")), pad);

    result = cli({"text-decrypt", "--password-file", "pw"}, text.out);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The "\r\n" given to text-encrypt comes back from the right password as "\n".
    EXPECT_EQ(result.out, "a line of text\n");
}

} // namespace
} // namespace qmtest
