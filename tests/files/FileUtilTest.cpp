/*
 * Tests FileSize and SecureDelete. FileSize returns a 64-bit size and can report whether the file
 * is writable; a missing file, an unreadable file and a folder all give size 0. SecureDelete
 * removes a file, overwriting every byte with 0x55 first when asked. When overwriting, it refuses
 * symlinks, files with more than one hard link, and read-only files. It never removes folders and
 * fails when the removal itself fails.
 */
#include "files/FileUtil.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class FileUtilTest : public testing::Test {
protected:
    qmtest::TempDir dir;
    const std::string path = dir.file("source.txt");
};

TEST_F(FileUtilTest, FileSizeMeasuresAndTellsWritable)
{
    qmtest::writeFile(path, Bytes(8193, 7));
    std::int32_t writable = -1;
    EXPECT_EQ(qm::FileSize(path, &writable), 8193);
    // The writable flag is set to -1 first so that the test can see it overwritten with 1 or 0.
    EXPECT_EQ(writable, 1);
    EXPECT_EQ(qm::FileSize(path), 8193);

    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    writable = -1;
    EXPECT_EQ(qm::FileSize(path, &writable), 8193);
    EXPECT_EQ(writable, 0);

    writable = -1;
    // A missing file reports size 0 and not writable.
    EXPECT_EQ(qm::FileSize(dir.file("missing"), &writable), 0);
    EXPECT_EQ(writable, 0);
    // With mode 0 the file cannot be opened, so the size reads as 0 even though it holds 8193
    // bytes.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_EQ(qm::FileSize(path, &writable), 0);
    EXPECT_EQ(writable, 0);
    // A folder reports size 0.
    EXPECT_EQ(qm::FileSize(dir.path(), &writable), 0);
}

TEST_F(FileUtilTest, FileSizeBeyondFourGigabytesDoesNotWrap)
{
    qmtest::writeFile(path, Bytes{});
    // Five GiB plus three needs more than 32 bits, so a size kept in 32 bits would wrap; truncate
    // creates the file sparse.
    const std::int64_t huge = (std::int64_t{5} << 30) + 3; // sparse: takes no disk space
    ASSERT_EQ(::truncate(path.c_str(), huge), 0);
    EXPECT_EQ(qm::FileSize(path), huge);
}

TEST_F(FileUtilTest, OverwritesEveryByteBeforeRemoving)
{
    Bytes data(8193);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 31 + 1);
    qmtest::writeFile(path, data);
    // An open descriptor keeps the file's blocks readable after its name is gone.
    const int witness = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(witness, 0);

    EXPECT_TRUE(qm::SecureDelete(path, true));
    EXPECT_FALSE(fs::exists(path));
    Bytes after(data.size() + 1);
    // Reading one byte more than was written shows that the file did not grow during the
    // overwrite.
    EXPECT_EQ(::pread(witness, after.data(), after.size(), 0), static_cast<ssize_t>(data.size()));
    after.resize(data.size());
    // Every byte was overwritten with 0x55 before the name was removed.
    EXPECT_EQ(after, Bytes(8193, 0x55));
    ::close(witness);
}

// Overwriting a link would wipe the file it points to and leave that in place; overwriting a file
// with other names would destroy their content while they still show it. Both are kept whole.
TEST_F(FileUtilTest, LinksAndHardLinkedFilesAreNotWiped)
{
    qmtest::writeFile(path, std::string("secret"));
    ASSERT_EQ(::symlink(path.c_str(), dir.file("symlink").c_str()), 0);
    // A symlink is refused and left in place, and its target stays unchanged.
    EXPECT_FALSE(qm::SecureDelete(dir.file("symlink"), true));
    EXPECT_TRUE(fs::is_symlink(dir.file("symlink")));
    ASSERT_EQ(::link(path.c_str(), dir.file("second").c_str()), 0);
    // With a second hard link the file is refused when overwriting; all three names still read
    // "secret".
    EXPECT_FALSE(qm::SecureDelete(path, true));
    for (const char* name : {"source.txt", "symlink", "second"})
        EXPECT_EQ(qmtest::readFile(dir.file(name)), Bytes(std::begin("secret"), std::end("secret") - 1)) << name;
}

TEST_F(FileUtilTest, EmptyFileIsRemovedWithNothingWritten)
{
    qmtest::writeFile(path, Bytes{});
    EXPECT_TRUE(qm::SecureDelete(path, true));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(FileUtilTest, WithoutOverwritingTheFileIsRemovedUnchanged)
{
    qmtest::writeFile(path, std::string("secret"));
    const std::string witness = dir.file("witness");
    // The hard link lets the test read the content after the name is gone; without overwriting, a
    // linked file is removed anyway.
    ASSERT_EQ(::link(path.c_str(), witness.c_str()), 0);
    EXPECT_TRUE(qm::SecureDelete(path, false));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(qmtest::readFile(witness).size(), 6u);
    EXPECT_EQ(qmtest::readFile(witness)[0], 's');
}

TEST_F(FileUtilTest, MissingFileFails)
{
    EXPECT_FALSE(qm::SecureDelete(dir.file("missing"), true));
    EXPECT_FALSE(qm::SecureDelete(dir.file("missing"), false));
}

TEST_F(FileUtilTest, ReadOnlyFileThatCannotBeWipedStays)
{
    qmtest::writeFile(path, std::string("secret"));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // The file cannot be opened for writing, so SecureDelete fails before changing or removing
    // anything.
    EXPECT_FALSE(qm::SecureDelete(path, true));
    EXPECT_EQ(qmtest::readFile(path).size(), 6u);
    EXPECT_EQ(qmtest::readFile(path)[0], 's');
}

TEST_F(FileUtilTest, FileInReadOnlyFolderIsNotRemoved)
{
    const std::string locked = dir.file("locked");
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    const std::string inside = locked + "/source.txt";
    qmtest::writeFile(inside, std::string("secret"));
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    // The folder forbids the unlink, so the call fails and the file stays.
    EXPECT_FALSE(qm::SecureDelete(inside, false));
    EXPECT_TRUE(fs::exists(inside));
    // The wipe itself works; only the removal fails.
    EXPECT_FALSE(qm::SecureDelete(inside, true));
    // The file itself is writable, so the overwrite still happens and only the removal fails,
    // leaving six 0x55 bytes.
    EXPECT_EQ(qmtest::readFile(inside), Bytes(6, 0x55));
}

TEST_F(FileUtilTest, DirectoriesAreNeverRemoved)
{
    const std::string sub = dir.file("sub");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    EXPECT_FALSE(qm::SecureDelete(sub, false));
    EXPECT_FALSE(qm::SecureDelete(sub, true));
    EXPECT_TRUE(fs::is_directory(sub));
}

} // namespace
