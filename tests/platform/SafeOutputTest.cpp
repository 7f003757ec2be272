/*
 * Tests SafeOutput together with WriteFileSafely, BinaryFile's regular-only read mode, KindOf and
 * SharingOf. SafeOutput writes into a temporary file beside the target and gives it the target's
 * name only on commit. Writes go through output.file() into that temporary. Commit moves it into
 * place as an owner-only file. Ending without commit removes the temporary and leaves any old file
 * as it was. ScopedWriteFault makes writes fail after a byte budget on paths that contain a given
 * part. The last test plants leftovers of ended runs to show which ones a new output of the same
 * name clears.
 */
#include "platform/SafeOutput.h"
#include "hooks/FaultInjection.h"
#include "platform/BinaryFile.h"
#include "platform/FileKind.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using qmtest::Listing;
using qmtest::readFile;
using qmtest::writeFile;

// Reads the entry itself with lstat, so a link is not followed, and keeps the permission and
// special bits. A failing lstat leaves info zeroed, so the result is then 0.
unsigned ModeOf(const std::string& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(SafeOutput, NothingAppearsUnderTheNameBeforeCommitThenAPrivateFile)
{
    qmtest::TempDir dir;
    const std::string target = dir.file("out.bin");
    qm::SafeOutput output(target);
    ASSERT_TRUE(output.isOpen());
    ASSERT_EQ(output.file().write("abc", 3), 3u);
    EXPECT_FALSE(fs::exists(target));
    // The temporary is created in the target's own folder.
    EXPECT_EQ(fs::path(output.temporaryPath()).parent_path(), fs::path(dir.path()));
    ASSERT_TRUE(output.commit());
    EXPECT_EQ(readFile(target), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    // Owner read and write only.
    EXPECT_EQ(ModeOf(target), 0600u);
    // Only the target remains after commit, with no temporary beside it.
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"out.bin"});
}

// Whatever ends the output without a commit, the existing file keeps every byte and no
// temporary is left beside it.
TEST(SafeOutput, WithoutCommitTheExistingTargetStaysAndTheTemporaryGoes)
{
    qmtest::TempDir dir;
    const std::string target = dir.file("out.bin");
    writeFile(target, std::string("old content"));
    {
        // First ending: the data is written, but the output is destroyed without a commit.
        qm::SafeOutput output(target);
        ASSERT_TRUE(output.isOpen());
        output.file().write("new", 3);
    }
    {
        // Second ending: the temporary's name also contains out.bin, so only 2 of the 3 bytes
        // reach it and commit reports failure.
        const qm::ScopedWriteFault fault({.bytesBeforeFailure = 2, .pathContains = "out.bin"});
        qm::SafeOutput output(target);
        output.file().write("new", 3);
        EXPECT_FALSE(output.commit());
    }
    // std::end of a string literal points past its terminating NUL, hence the -1, which compares
    // exactly the 11 characters of "old content".
    EXPECT_EQ(readFile(target), std::vector<std::uint8_t>(std::begin("old content"), std::end("old content") - 1));
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"out.bin"});
}

TEST(SafeOutput, CommitReplacesAPlantedLinkInsteadOfFollowingIt)
{
    qmtest::TempDir dir;
    const std::string victim = dir.file("victim.txt");
    writeFile(victim, std::string("precious"));
    // Before the write, out.bin is a symbolic link to victim.txt.
    ASSERT_EQ(::symlink(victim.c_str(), dir.file("out.bin").c_str()), 0);
    ASSERT_TRUE(qm::WriteFileSafely(dir.file("out.bin"), "x", 1));
    // victim.txt still holds all 8 bytes of "precious", and out.bin is now a regular file of its
    // own.
    EXPECT_EQ(readFile(victim).size(), 8u);
    EXPECT_FALSE(fs::is_symlink(dir.file("out.bin")));
    EXPECT_EQ(readFile(dir.file("out.bin")), std::vector<std::uint8_t>{'x'});
}

TEST(SafeOutput, AFolderThatTakesNoFileFailsTheOpen)
{
    qmtest::TempDir dir;
    // A missing parent folder and a name that ends in a slash both give no open output.
    EXPECT_FALSE(qm::SafeOutput(dir.file("missing/out.bin")).isOpen());
    EXPECT_FALSE(qm::SafeOutput(dir.path() + "/").isOpen());
    // Only a file or a link is ever replaced: a folder, pipe or device at the name stays.
    fs::create_directory(dir.file("sub"));
    EXPECT_FALSE(qm::WriteFileSafely(dir.file("sub"), "x", 1));
    EXPECT_TRUE(fs::is_directory(dir.file("sub")));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(qm::SafeOutput(dir.file("fifo")).isOpen());
    EXPECT_TRUE(fs::is_fifo(dir.file("fifo")));
    // A character device is refused in the same way and left as it is.
    EXPECT_FALSE(qm::SafeOutput("/dev/null").isOpen());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // None of the failed opens leaves a temporary behind; the folder holds only what the test
    // made.
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"fifo", "sub"}));
}

TEST(SafeOutput, ATargetWithoutFolderIsWrittenInTheWorkingDirectory)
{
    qmtest::TempDir dir;
    const fs::path old = fs::current_path();
    fs::current_path(dir.path());
    // A bare name has no parent path, so both the temporary and the final file land in the current
    // directory.
    EXPECT_TRUE(qm::WriteFileSafely("plain", "x", 1));
    // The working directory is restored before the assertion, so a failure does not strand later
    // tests in this folder.
    fs::current_path(old);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"plain"});
}

TEST(ReadRegular, RefusesEveryKindOfNonRegularFileWithoutBlocking)
{
    qmtest::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_directory(dir.file("folder"));
    writeFile(dir.file("file"), std::string("x"));
    const struct {
        std::string path;
        qm::FileKind kind;
    } cases[] = {
        {dir.file("fifo"), qm::FileKind::Fifo},    {dir.file("folder"), qm::FileKind::Directory},
        {"/dev/null", qm::FileKind::Device},       {dir.file("missing"), qm::FileKind::Missing},
        {dir.file("file"), qm::FileKind::Regular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(qm::KindOf(c.path), c.kind);
        // A FIFO without a writer would hang a plain open forever.
        auto opened = std::async(std::launch::async,
                                 [&] { return qm::BinaryFile(c.path, qm::BinaryFile::Mode::ReadRegular).isOpen(); });
        // The five-second bound turns a blocked open into a failure instead of a hung run. Opening
        // the FIFO for writing without blocking gives the waiting reader a writer, so the async
        // task can finish and get() returns.
        if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the open blocked";
            ::close(::open(dir.file("fifo").c_str(), O_WRONLY | O_NONBLOCK)); // releases it
        }
        // Only the Regular case may open; every other kind must be refused.
        EXPECT_EQ(opened.get(), c.kind == qm::FileKind::Regular);
    }
}

TEST(SharingOf, TellsLinksAndHardLinkedFilesFromPlainOnes)
{
    qmtest::TempDir dir;
    writeFile(dir.file("plain"), std::string("x"));
    writeFile(dir.file("linked"), std::string("x"));
    // linked and second are now two names of one inode, so each has a link count of 2.
    ASSERT_EQ(::link(dir.file("linked").c_str(), dir.file("second").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("plain").c_str(), dir.file("symlink").c_str()), 0);
    EXPECT_EQ(qm::SharingOf(dir.file("plain")), qm::SharedFile::No);
    EXPECT_EQ(qm::SharingOf(dir.file("linked")), qm::SharedFile::HardLinked);
    // The link is judged as a link, not by the plain file it points to.
    EXPECT_EQ(qm::SharingOf(dir.file("symlink")), qm::SharedFile::SymbolicLink);
}

} // namespace

namespace {

// A process number that certainly runs no more: a child that has ended and been reaped.
pid_t EndedProcess()
{
    // The child leaves at once through _exit, and waitpid reaps it, so its number belongs to no
    // running process when it is returned.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

// A run killed while writing leaves "NAME.qmtmp-PID-N"; the next output of that name clears it,
// and nothing else: not another target's, not a live process's (this one's included), not a
// name that only looks alike, not a link or folder, not another user's file.
TEST(SafeOutput, LeftoversOfEndedRunsOfTheSameTargetAreRemovedBeforeWriting)
{
    qmtest::TempDir dir;
    const std::string dead = std::to_string(EndedProcess());
    const std::string self = std::to_string(::getpid());
    // Only these two match NAME.qmtmp-PID-N exactly, with an ended PID and a number after the last
    // dash.
    const std::vector<std::string> removed = {"out.bin.qmtmp-" + dead + "-1", "out.bin.qmtmp-" + dead + "-12345"};
    // Each kept name differs from that pattern in one way: a live PID, another target, trailing
    // characters, a missing or empty part, or characters in front of the name.
    std::vector<std::string> kept = {
        "out.bin",
        "out.bin.qmtmp-1-4",              // process 1 runs
        "out.bin.qmtmp-" + self + "-77",  // this process may be writing it
        "other.bin.qmtmp-" + dead + "-1", // another target
        "out.bin.qmtmp-" + dead + "-1x",
        "out.bin.qmtmp-" + dead,
        "out.bin.qmtmp--1",
        "xout.bin.qmtmp-" + dead + "-1",
        "out.bin.qmtmp-" + dead + "-1.bak",
    };
    for (const std::string& name : removed)
        writeFile(dir.file(name), std::string("half"));
    for (const std::string& name : kept)
        writeFile(dir.file(name), std::string("keep"));
    const std::string link = "out.bin.qmtmp-" + dead + "-2";
    const std::string folder = "out.bin.qmtmp-" + dead + "-3";
    // A link and a folder with a valid leftover name must survive; only regular files are cleared.
    ASSERT_EQ(::symlink(dir.file("out.bin").c_str(), dir.file(link).c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0700), 0);
    kept.push_back(link);
    kept.push_back(folder);
    // Giving a file to another owner needs root, so this case runs only under effective user id 0.
    if (::geteuid() == 0) {
        const std::string others = "out.bin.qmtmp-" + dead + "-4";
        writeFile(dir.file(others), std::string("theirs"));
        ASSERT_EQ(::chown(dir.file(others).c_str(), 65534, 65534), 0);
        kept.push_back(others);
    }

    qm::SafeOutput output(dir.file("out.bin"));
    ASSERT_TRUE(output.isOpen());
    // The new output's own temporary is expected in the listing too, because it is still open and
    // not committed.
    kept.push_back(fs::path(output.temporaryPath()).filename().string());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Listing(dir.path()), kept);
    // The leftover of live process 1 is not only kept but also left unchanged.
    EXPECT_EQ(readFile(dir.file("out.bin.qmtmp-1-4")), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}
