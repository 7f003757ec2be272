/*
 * Tests qm::MakeTempName, which creates a new, empty, owner-only file named by a prefix plus a
 * rising number and returns its path. The folder comes from TMP. When TMP is missing, empty, not a
 * writable folder, or too deep for the 259-character limit, TMPDIR is used instead, and with
 * neither, the current directory. Names that are already taken are skipped by counting on.
 * ScopedEnv and ScopedWorkingDirectory put the environment and the working directory back when
 * each test ends.
 */
#include "platform/TempName.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using qmtest::ScopedEnv;

// Changes the working directory for its lifetime and restores the saved one when destroyed.
// Copying is deleted, so the restore runs only once.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::string& path) : m_old(fs::current_path()) { fs::current_path(path); }
    ~ScopedWorkingDirectory() { fs::current_path(m_old); }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    fs::path m_old;
};

// Parses the digits that follow prefix in the file name; for example "/t/~qmka17" with "~qmka"
// gives 17. std::stoull throws if no digits follow.
std::uint64_t numberOf(const std::string& path, const std::string& prefix)
{
    return std::stoull(fs::path(path).filename().string().substr(prefix.size()));
}

TEST(MakeTempName, CreatesAPrivateEmptyFileInTmp)
{
    qmtest::TempDir dir;
    ScopedEnv tmp("TMP", dir.path());
    const auto first = qm::MakeTempName("~qmka");
    const auto second = qm::MakeTempName("~qmka");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const std::string& path : {*first, *second}) {
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir.path()));
        EXPECT_EQ(fs::path(path).filename().string().rfind("~qmka", 0), 0u) << path;
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_size, 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // The counter rises between calls, so the second file's number is the larger one.
    EXPECT_GT(numberOf(*second, "~qmka"), numberOf(*first, "~qmka"));
}

TEST(MakeTempName, SkipsNamesThatAreTaken)
{
    qmtest::TempDir dir;
    ScopedEnv tmp("TMP", dir.path() + "/"); // a trailing slash is not doubled
    const auto probe = qm::MakeTempName("~taken");
    ASSERT_TRUE(probe);
    EXPECT_EQ(*probe, dir.file(fs::path(*probe).filename().string()));
    // The five numbers after the probe are taken. For example, a probe of 7 occupies 8 to 12, so
    // the next call must return 13.
    const std::uint64_t next = numberOf(*probe, "~taken") + 1;
    for (std::uint64_t n = next; n < next + 5; ++n)
        qmtest::writeFile(dir.file("~taken" + std::to_string(n)), std::string("keep"));
    const auto path = qm::MakeTempName("~taken");
    ASSERT_TRUE(path);
    EXPECT_EQ(numberOf(*path, "~taken"), next + 5);
    // The taken file still holds its 4 bytes, so MakeTempName neither truncated nor reused it.
    EXPECT_EQ(qmtest::readFile(dir.file("~taken" + std::to_string(next))).size(), 4u);
}

TEST(MakeTempName, FallsBackWhenTmpIsNoUsableDirectory)
{
    qmtest::TempDir fallback;
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("plainfile"), std::string());
    ASSERT_EQ(::mkdir(dir.file("locked").c_str(), 0555), 0);
    // Deep enough that any name in it would pass the path limit of 259 characters.
    std::string deep = dir.path();
    // Each step adds a 41-character segment ("/" plus 40 letters) until the path passes 260
    // characters.
    while (deep.size() < 260)
        deep += "/" + std::string(40, 'd');
    fs::create_directories(deep);
    ScopedEnv tmpdir("TMPDIR", fallback.path());
    for (const std::string& tmpValue :
         {dir.file("missing"), dir.file("plainfile"), dir.file("locked"), deep, std::string()}) {
        ScopedEnv tmp("TMP", tmpValue);
        const auto path = qm::MakeTempName("~qmka");
        ASSERT_TRUE(path) << tmpValue;
        EXPECT_EQ(fs::path(*path).parent_path(), fs::path(fallback.path())) << tmpValue;
        EXPECT_LE(path->size(), 259u);
    }
}

TEST(MakeTempName, RefusesWhenNoDirectoryTakesAFile)
{
    // Write access to / stands for privileges that ignore the 0555 mode. The locked folder would
    // then take the file, and the refusal could not be tested.
    if (::access("/", W_OK) == 0)
        GTEST_SKIP() << "the root directory is writable: run the tests as an unprivileged user";
    qmtest::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("locked").c_str(), 0555), 0);
    // Both variables are given std::nullopt, so neither supplies a folder.
    ScopedEnv tmp("TMP", std::nullopt);
    ScopedEnv tmpdir("TMPDIR", std::nullopt);
    {
        ScopedWorkingDirectory cwd(dir.file("locked"));
        // With no variable and a read-only working directory, no folder remains, so the result is
        // empty.
        EXPECT_FALSE(qm::MakeTempName("~qmka"));
    }
    // With nothing else usable, the current directory takes the file.
    ScopedWorkingDirectory cwd(dir.path());
    const auto path = qm::MakeTempName("~qmka");
    ASSERT_TRUE(path);
    EXPECT_EQ(fs::path(*path).parent_path(), fs::path(dir.path()));
}

} // namespace
