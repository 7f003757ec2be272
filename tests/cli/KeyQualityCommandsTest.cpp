// The system random source of key create and extend, and key check.

#include "cli/CliTestSupport.h"

#include "app/Settings.h"

namespace qmtest {
namespace {

using KeyQualityCommandsTest = CliTest;

// An empty part always counts as found, because find of an empty string returns 0.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(KeyQualityCommandsTest, SystemRandomGivesTheCountAndNewBytesEachTime)
{
    CliResult result = cli({"key", "create", "a.pad", "sys:10000"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "a.pad: 10000 bytes\n");
    EXPECT_FALSE(Contains(result.err, "warning")) << result.err;
    ASSERT_EQ(cli({"key", "create", "b.pad", "sys:10000"}).exitCode, 0);
    // Two pads drawn from the system source must differ; equal bytes would mean the source
    // repeated itself.
    EXPECT_NE(readFile(path("a.pad")), readFile(path("b.pad")));
    // After the sys:10000 creates, the saved RndNum is 10000, which is why c.pad below, made
    // without any source, also gets 10000 bytes.
    EXPECT_EQ(savedSettings().RndNum, 10000u);

    // Without sources: RndNum bytes of system random.
    result = cli({"key", "create", "c.pad"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "c.pad: 10000 bytes\n");
    ASSERT_EQ(cli({"key", "extend", "c.pad", "sys:5"}).exitCode, 0);
    // extend appends to the file: 10000 bytes from the create plus 5 from sys:5 gives 10005.
    EXPECT_EQ(readFile(path("c.pad")).size(), 10005u);
    EXPECT_EQ(cli({"key", "extend", "c.pad"}).exitCode, 2); // extending needs a source
}

TEST_F(KeyQualityCommandsTest, KeyWithoutSystemRandomIsWarnedAboutAndDevicesAreRefused)
{
    // On the extend pass r.pad already exists from the create pass; both runs succeed and only
    // warn that no sys: source was given.
    for (const char* action : {"create", "extend"}) {
        const CliResult result = cli({"key", action, "r.pad", "rnd:1:100"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(Contains(result.err, "warning: no sys: source")) << result.err;
    }
    // Even with --force, a device given as a file: source fails with exit 1, and the message
    // points to sys:COUNT instead.
    const CliResult result = cli({"key", "create", "--force", "d.pad", "sys:10", "file:/dev/urandom"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "not a regular file")) << result.err;
    EXPECT_TRUE(Contains(result.err, "sys:COUNT")) << result.err;
    // A count that is not a number is a usage error, exit 2, like a missing source for extend or a
    // bad --from value.
    EXPECT_EQ(cli({"key", "create", "e.pad", "sys:x"}).exitCode, 2);
    EXPECT_TRUE(Contains(cli({"key", "--help"}).out, "not secret, for tests"));
}

TEST_F(KeyQualityCommandsTest, KeyCheckGradesAndStartsAtTheUnusedPart)
{
    // The verdict also sets the exit code: 0 goes with good and 1 with bad, as the rnd.pad check
    // below shows.
    writeFile(path("good.pad"), SampleBytes(300000, 7));
    CliResult result = cli({"key", "check", "good.pad"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(Contains(result.out, "Verdict: good")) << result.out;
    EXPECT_TRUE(Contains(result.out, "never prove that it is secret")) << result.out;

    ASSERT_EQ(cli({"key", "create", "rnd.pad", "rnd:5:300000"}).exitCode, 0);
    result = cli({"key", "check", "rnd.pad"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.out, "Verdict: bad")) << result.out;

    // Spent pad at the front: the key in the history is checked from its position on.
    std::vector<std::uint8_t> spent(50000, 0xFF);
    const auto fresh = readFile(path("good.pad"));
    spent.insert(spent.end(), fresh.begin(), fresh.end());
    // Prefixing 50000 bytes of 0xFF makes the file as a whole grade bad, while its tail is the
    // good pad.
    writeFile(path("spent.pad"), spent);
    EXPECT_EQ(cli({"key", "check", "spent.pad"}).exitCode, 1);
    // --from 50000 skips exactly the 0xFF prefix, so only the good bytes are graded.
    EXPECT_EQ(cli({"key", "check", "spent.pad", "--from", "50000"}).exitCode, 0);
    ASSERT_EQ(cli({"use-key", "spent.pad"}).exitCode, 0);
    qm::Settings settings = savedSettings();
    // With consumed set to 50000 in the key history, check starts at the unused part on its own,
    // without --from.
    settings.keys[0].consumed = 50000;
    ASSERT_TRUE(qm::SaveSettings(settings, path("quillmark.INI")));
    result = cli({"key", "check", path("spent.pad")});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_TRUE(Contains(result.out, "from offset 50000")) << result.out;
    // An explicit --from 0 takes precedence over the position in the history, so the spent prefix
    // is graded again.
    EXPECT_EQ(cli({"key", "check", "spent.pad", "--from", "0"}).exitCode, 1);

    // A missing file is a run failure (1); an unreadable --from is a usage error (2).
    EXPECT_EQ(cli({"key", "check", "missing.pad"}).exitCode, 1);
    EXPECT_EQ(cli({"key", "check", "good.pad", "--from", "x"}).exitCode, 2);
}

} // namespace
} // namespace qmtest
