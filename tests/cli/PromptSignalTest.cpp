// A signal at the password prompt never leaves the terminal without echo, and never writes a
// core file that could hold the password.

#include "cli/CliTestSupport.h"
#include "cli/JobOnTerminal.h"
#include "engine/Encrypt.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace qmtest {
namespace {

class PromptSignalTest : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        useNewKey(4096);
        writeFile(path("a.txt"), std::string("secret"));
    }

    bool coreFileWritten() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder()))
            if (entry.path().filename().string().starts_with("core"))
                return true;
        return false;
    }
};

// The soft and hard core size limits of a running process, as /proc shows them.
std::string CoreLimits(pid_t pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        std::istringstream words(line);
        std::string max, core, file, size, soft, hard;
        if (words >> max >> core >> file >> size >> soft >> hard && core == "core")
            return soft + " " + hard;
    }
    return {};
}

TEST_F(PromptSignalTest, CtrlBackslashEndsWithEchoOnAndNoCoreFile)
{
    JobOnTerminal job(folder(), {"encrypt", "a.txt"});
    ASSERT_TRUE(job.started());
    ASSERT_TRUE(job.waitFor("Password: ")) << job.shown();
    EXPECT_FALSE(job.echoOn());
    // Both core size limits are 0, although the job was started with the highest allowed.
    EXPECT_EQ(CoreLimits(job.pid()), "0 0");
    // Not dumpable: another process of the same user cannot read its memory or environment.
    if (::geteuid() != 0) {
        errno = 0;
        EXPECT_LT(::open(("/proc/" + std::to_string(job.pid()) + "/environ").c_str(), O_RDONLY), 0);
        EXPECT_EQ(errno, EACCES);
    }

    job.type("half a passw");
    job.type("\x1c"); // Ctrl-\ .
    const int status = job.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << job.shown();
    EXPECT_EQ(WTERMSIG(status), SIGQUIT);
    EXPECT_FALSE(WCOREDUMP(status));
    EXPECT_FALSE(coreFileWritten());
    EXPECT_TRUE(job.echoOn());
    EXPECT_FALSE(std::filesystem::exists(path("a.txt.qmk")));
}

// Each signal takes its usual course: SIGHUP ends the program, Ctrl-C and SIGTERM stop the
// command as an interruption; the terminal has its echo back in every case.
TEST_F(PromptSignalTest, EverySignalLeavesTheEchoOn)
{
    struct Case {
        const char* name;
        int signal;      // sent with kill, or 0
        const char* key; // typed, or nullptr
        int endedBy;     // the signal that ended the program, or 0 for an exit
    };
    const Case cases[] = {
        {"SIGHUP", SIGHUP, nullptr, SIGHUP},
        {"SIGTERM", SIGTERM, nullptr, 0},
        {"Ctrl-C", 0, "\x03", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobOnTerminal job(folder(), {"encrypt", "a.txt"});
        ASSERT_TRUE(job.started());
        ASSERT_TRUE(job.waitFor("Password: ")) << job.shown();
        ASSERT_FALSE(job.echoOn());
        if (c.signal)
            ::kill(job.pid(), c.signal);
        else
            job.type(c.key);
        const int status = job.finish();
        if (c.endedBy) {
            ASSERT_TRUE(WIFSIGNALED(status)) << job.shown();
            EXPECT_EQ(WTERMSIG(status), c.endedBy);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << job.shown();
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_NE(job.shown().find("interrupted"), std::string::npos) << job.shown();
        }
        EXPECT_TRUE(job.echoOn());
    }
}

// Ctrl-Z stops the program with the echo on; continued, it takes the password up again without
// echo and finishes the command.
TEST_F(PromptSignalTest, CtrlZStopsWithEchoOnAndTheContinuedPromptHidesAgain)
{
    JobOnTerminal job(folder(), {"encrypt", "a.txt"});
    ASSERT_TRUE(job.started());
    ASSERT_TRUE(job.waitFor("Password: ")) << job.shown();
    job.type(kPasswordUtf8.substr(0, 3));
    job.type("\x1a"); // Ctrl-Z
    ASSERT_TRUE(job.waitUntilStopped(true)) << job.shown();
    EXPECT_TRUE(job.echoOn());

    ::kill(job.pid(), SIGCONT);
    ASSERT_TRUE(job.waitUntilStopped(false));
    for (int i = 0; i < 200 && job.echoOn(); ++i)
        ::usleep(10000);
    EXPECT_FALSE(job.echoOn());
    // The terminal discarded the half line typed before Ctrl-Z: it is typed again whole.
    job.type(kPasswordUtf8 + "\n");
    ASSERT_TRUE(job.waitFor("Repeat password: ")) << job.shown();
    job.type(kPasswordUtf8 + "\n");
    const int status = job.finish();
    ASSERT_TRUE(WIFEXITED(status)) << job.shown();
    EXPECT_EQ(WEXITSTATUS(status), 0) << job.shown();
    EXPECT_EQ(job.shown().find("Gr"), std::string::npos) << "the password was echoed: " << job.shown();
    EXPECT_TRUE(job.echoOn());

    qm::KeyRecord key = libraryKey();
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, kPasswordWin1252, qm::kBuiltInParameters,
                                path("a.txt.qmk"), path("plain"), key));
    EXPECT_EQ(readFile(path("plain")), readFile(path("a.txt")));
}

} // namespace
} // namespace qmtest
