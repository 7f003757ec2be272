// Input that someone else may have planted: a settings file, naming settings that point into
// another folder, file names that carry terminal escapes, a password file others can read.

#include "cli/CliTestSupport.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qmtest {
namespace {

namespace fs = std::filesystem;

using HostileInputTest = CliTest;

// Gives the file's bytes as a string, so that a settings file can be compared whole before and
// after a run.
std::string ReadText(const std::string& file)
{
    const std::vector<std::uint8_t> bytes = readFile(file);
    return {bytes.begin(), bytes.end()};
}

// The settings text with the line of line's key replaced by line.
std::string WithSetting(std::string settings, const std::string& line)
{
    // The key keeps its '=', so "DecodePrefix=../x" gives "DecodePrefix=", and a setting whose
    // name only begins with another's is not matched.
    const std::string key = line.substr(0, line.find('=') + 1);
    // The leading newline means only a whole line is matched, so a key on the very first line of
    // the text is not found.
    const std::size_t at = settings.find("\n" + key);
    // The text comes back unchanged when the key is absent, and the caller's ASSERT_NE catches
    // that case.
    if (at == std::string::npos)
        return settings;
    // Settings lines end in CRLF. The replacement runs from just after the newline up to the CR,
    // so both line ends stay in place.
    const std::size_t end = settings.find("\r\n", at + 1);
    return settings.replace(at + 1, end - at - 1, line);
}

TEST_F(HostileInputTest, SettingsFileOthersCanChangeIsRefused)
{
    useNewKey(4096);
    const std::string ini = path("quillmark.INI");
    const std::string before = ReadText(ini);
    struct Case {
        const char* name;
        mode_t mode;
        int exitCode;
        const char* error;
    };
    // Mode bits: 0646 lets others write and 0660 lets the group write, and both are refused. 0644
    // only lets others read, and that is accepted.
    const Case cases[] = {
        {"owner only", 0600, 0, nullptr},
        {"readable by all", 0644, 0, nullptr},
        {"writable by all", 0646, 2, "can be changed by other users"},
        // The test user's group has other members (nogroup; root's own group has none).
        {"writable by the group", 0660, ::geteuid() == 0 ? 0 : 2, "can be changed by other users"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the mode changes between cases. The content stays what was read into before.
        ASSERT_EQ(::chmod(ini.c_str(), c.mode), 0);
        const CliResult result = cli({"keys"});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        if (c.error) {
            EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
            EXPECT_TRUE(result.out.empty());
        }
        // Neither a refused run nor an accepted run may rewrite the settings file.
        EXPECT_EQ(ReadText(ini), before);
    }
}

TEST_F(HostileInputTest, SettingsFileOfAnotherUserIsRefused)
{
    // /etc/passwd belongs to root, so a run as root would count it as the user's own file.
    if (::geteuid() == 0)
        GTEST_SKIP() << "every file here belongs to root";
    // Root's file, reached directly and through a link of this user's: neither is read.
    fs::create_symlink("/etc/passwd", path("quillmark.INI"));
    // The first run names the file with --ini. The second reads the default settings name, which
    // the link makes lead to the same file.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--ini", "/etc/passwd", "keys"}, std::vector<std::string>{"keys"}}) {
        const CliResult result = cli(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("belongs to another user"), std::string::npos) << result.err;
    }
}

// A DecodePrefix of "../x" would write the plaintext into the parent folder.
TEST_F(HostileInputTest, NamingSettingWithPathSeparatorStopsTheFileCommands)
{
    useNewKey(4096);
    writeFile(path("a.txt"), std::string("plain"));
    ASSERT_EQ(cli({"encrypt", "--password-file", "pw", "a.txt"}).exitCode, 0);
    const std::string ini = path("quillmark.INI");
    const std::string settings = ReadText(ini);
    const struct {
        std::string line;
        std::vector<std::string> args;
    } cases[] = {
        {"DecodePrefix=../x", {"decrypt", "--password-file", "pw", "a.txt.qmk"}},
        {"DecodePrefix=..\\x", {"decode", "a.txt.qmk"}},
        {"CipherSuffix=/../../x", {"encrypt", "--password-file", "pw", "a.txt"}},
        {"AsciiSuffix=.d/x", {"encode", "a.txt"}},
    };
    // Counts the entries in the test folder before any run. None of the refused commands may add
    // one.
    const auto filesBefore = std::distance(fs::directory_iterator(folder()), fs::directory_iterator());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case changes one naming setting in the saved text and leaves the others at their
        // saved values.
        const std::string changed = WithSetting(settings, c.line);
        ASSERT_NE(changed, settings);
        writeFile(ini, changed);
        ::chmod(ini.c_str(), 0600);
        const CliResult result = cli(c.args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("path separator"), std::string::npos) << result.err;
        // The error must name the offending setting, for example "DecodePrefix" in the first case.
        EXPECT_NE(result.err.find(c.line.substr(0, c.line.find('='))), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), filesBefore);
    // With DecodePrefix "../x", decrypting a.txt.qmk would have written ../xa.txt beside the test
    // folder.
    EXPECT_FALSE(fs::exists(fs::path(folder()).parent_path() / "xa.txt"));
}

TEST_F(HostileInputTest, ControlCharactersInNamesAreShownEscaped)
{
    // The name carries escape and bell bytes, and the program's output must show each one as a \x
    // hex escape.
    const std::string name = "a\x1b]0;owned\x07\x1b[2Jb";
    writeFile(path(name), std::string("text"));
    CliResult result = cli({"encode", name});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "a\\x1b]0;owned\\x07\\x1b[2Jb.asc\n");
    EXPECT_TRUE(fs::exists(path(name + ".asc")));

    // The added newline makes a name that does not exist, so the error message shows it, with the
    // newline as \x0a.
    result = cli({"encode", name + "\n-missing"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("a\\x1b]0;owned\\x07\\x1b[2Jb\\x0a-missing"), std::string::npos) << result.err;
    // Not a single raw escape byte may reach the error output.
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos);
}

TEST_F(HostileInputTest, PasswordFileOthersCanReadGivesAWarning)
{
    useNewKey(4096);
    writeFile(path("a.txt"), std::string("plain"));
    const std::string warning = "can be read by other users";
    // 0644 lets others read the password file. The encryption still succeeds and only gives a
    // warning.
    ASSERT_EQ(::chmod(path("pw").c_str(), 0644), 0);
    CliResult result = cli({"encrypt", "--password-file", "pw", "a.txt"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find(warning), std::string::npos) << result.err;

    // Owner-only: no warning.
    ASSERT_EQ(::chmod(path("pw").c_str(), 0600), 0);
    // Decrypts the a.txt.qmk made above, this time with an owner-only password file.
    result = cli({"decrypt", "--password-file", "pw", "a.txt.qmk"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find(warning), std::string::npos) << result.err;
}

} // namespace
} // namespace qmtest
