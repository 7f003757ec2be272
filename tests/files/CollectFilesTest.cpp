/*
 * Checks qm::CollectFiles, which appends a prefixed "path (size)" entry for one given path, or for
 * each regular file of a folder whose name fits a mask, optionally down its subfolders, and
 * returns how many it added. The fixture builds a small tree with a hidden file, a fifo and nested
 * folders. ScriptedUi stands in for the folder question, answering as set and optionally replacing
 * the mask.
 */
#include "files/CollectFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using qmtest::writeFile;
using Entries = std::vector<std::string>;

// Answers the folder question as scripted and counts how often it was asked.
struct ScriptedUi : qm::FileCollectionUi {
    bool answer = true;
    std::string newMask;
    int asked = 0;
    // Counts each call, swaps in newMask when one is set, and returns answer; an empty newMask
    // leaves the caller's mask as it was.
    bool confirmFolderSearch(qm::FileCollectionOptions& options) override
    {
        ++asked;
        if (!newMask.empty())
            options.mask = newMask;
        return answer;
    }
};

// root/ a.txt b.bin .hidden.txt pipe.txt (a fifo) sub/ (d.txt e.bin deeper/ (f.txt)) empty/ (inner/ (g.txt))
struct CollectFilesTest : ::testing::Test {
    qmtest::TempDir dir;
    std::string root = dir.file("root");
    ScriptedUi ui;
    Entries entries;

    void SetUp() override
    {
        fs::create_directories(root + "/sub/deeper");
        fs::create_directories(root + "/empty/inner");
        writeFile(root + "/a.txt", std::string("abc"));
        writeFile(root + "/b.bin", std::string("12345"));
        writeFile(root + "/.hidden.txt", std::string(""));
        writeFile(root + "/sub/d.txt", std::string("dd"));
        writeFile(root + "/sub/e.bin", std::string("e"));
        writeFile(root + "/sub/deeper/f.txt", std::string("ffff"));
        writeFile(root + "/empty/inner/g.txt", std::string("g"));
        // Not a regular file: reading it would block, so no listing may offer it.
        ASSERT_EQ(::mkfifo((root + "/pipe.txt").c_str(), 0600), 0);
    }

    // ask decides whether a folder first goes to ui's question.
    int collect(const std::string& path, const std::string& mask, int subDirs, bool ask = false)
    {
        qm::FileCollectionOptions options{mask, subDirs};
        return qm::CollectFiles(ask, entries, "file: ", path, options, &ui);
    }
};

TEST_F(CollectFilesTest, FolderEntriesFollowMaskAndSubfolderChoice)
{
    const std::string r = "file: " + root;
    const struct {
        const char* mask;
        int subDirs;
        Entries expected;
    } cases[] = {
        {"*.txt", 0, {r + "/.hidden.txt (0)", r + "/a.txt (3)"}},
        {"*.txt",
         1,
         {r + "/.hidden.txt (0)", r + "/a.txt (3)", r + "/empty/inner/g.txt (1)", r + "/sub/d.txt (2)",
          r + "/sub/deeper/f.txt (4)"}},
        {"*.*", 0, {r + "/.hidden.txt (0)", r + "/a.txt (3)", r + "/b.bin (5)"}},
        {"?.bin", 1, {r + "/b.bin (5)", r + "/sub/e.bin (1)"}},
        {"*", 0, {r + "/.hidden.txt (0)", r + "/a.txt (3)", r + "/b.bin (5)"}},
        {"", 1, {}},
    };
    for (const auto& c : cases) {
        entries.clear();
        // Entries are cleared per case, so the count must equal the entries this call appended,
        // listed in path order. The fifo never appears, hidden files match like any other, and an
        // empty mask matches nothing.
        EXPECT_EQ(collect(root, c.mask, c.subDirs), static_cast<int>(c.expected.size())) << c.mask << c.subDirs;
        EXPECT_EQ(entries, c.expected) << c.mask << c.subDirs;
    }
}

TEST_F(CollectFilesTest, AFolderOfOnlyFoldersAddsNothingWithoutSubfolders)
{
    EXPECT_EQ(collect(root + "/empty", "*.*", 0), 0);
    EXPECT_TRUE(entries.empty());
}

TEST_F(CollectFilesTest, APlainPathGivesOneEntryWithItsSize)
{
    // A path that is not a folder skips both the mask and the question; a missing file still gets
    // an entry, with size 0.
    EXPECT_EQ(collect(root + "/b.bin", "*.txt", 0, true), 1);
    EXPECT_EQ(collect(root + "/missing.bin", "*.txt", 0, true), 1);
    EXPECT_EQ(entries, (Entries{"file: " + root + "/b.bin (5)", "file: " + root + "/missing.bin (0)"}));
    EXPECT_EQ(ui.asked, 0);

    qm::FileCollectionOptions options;
    qm::CollectFiles(false, entries, "", root + "/a.txt", options, nullptr);
    EXPECT_EQ(entries.back(), root + "/a.txt (3)");
}

TEST_F(CollectFilesTest, AsksOnceBeforeAFolderAndObeysTheAnswer)
{
    ui.answer = false;
    EXPECT_EQ(collect(root, "*.*", 1, true), 0);
    EXPECT_TRUE(entries.empty());

    ui.answer = true;
    ui.newMask = "*.bin";
    qm::FileCollectionOptions options{"*.*", 1};
    // Answered yes with *.bin, only b.bin and sub/e.bin are collected.
    EXPECT_EQ(qm::CollectFiles(true, entries, "file: ", root, options, &ui), 2);
    EXPECT_EQ(options.mask, "*.bin"); // the change stays in force for the caller
    EXPECT_EQ(ui.asked, 2);           // once per call, never for the subfolders

    // Without asking, *.* over subfolders gives all seven regular files: a.txt, b.bin,
    // .hidden.txt, d.txt, e.bin, f.txt and g.txt.
    EXPECT_EQ(collect(root, "*.*", 1, false), 7);
    EXPECT_EQ(ui.asked, 2);
}

TEST_F(CollectFilesTest, LinksBackIntoTheWalkAreNotFollowed)
{
    fs::create_directory_symlink(root, root + "/sub/deeper/loop");
    fs::create_directory_symlink("..", root + "/sub/up");
    qmtest::TempDir other;
    writeFile(other.file("x.txt"), std::string("xx"));
    fs::create_directory_symlink(other.path(), root + "/elsewhere");

    // Six is the five .txt files of the tree plus x.txt, reached through the link to another
    // folder; loop and up lead back into root and add nothing.
    EXPECT_EQ(collect(root, "*.txt", 1), 6);
    EXPECT_EQ(entries.back(), "file: " + root + "/sub/deeper/f.txt (4)");
    EXPECT_NE(std::find(entries.begin(), entries.end(), "file: " + root + "/elsewhere/x.txt (2)"), entries.end());
}

TEST_F(CollectFilesTest, SkipsJoinedPathsBeyondTheLimit)
{
    // room is the name length that makes root + "/" + name exactly 259 characters; with a
    // 40-character root it is 218.
    const std::size_t room = 259 - (root.size() + 1);
    ASSERT_LT(room, 250u) << "temporary folder path too short for this test";
    writeFile(root + "/" + std::string(room, 'k'), std::string("fits"));
    writeFile(root + "/" + std::string(room + 1, 'l'), std::string("too long"));
    fs::create_directory(root + "/" + std::string(room - 2, 'm'));
    writeFile(root + "/" + std::string(room - 2, 'm') + "/zz", std::string("beyond"));

    // Ten regular files exist: the tree's seven plus the k, l and zz files. The l path goes one
    // past 259 and m/zz ends at 260, so both are skipped.
    EXPECT_EQ(collect(root, "*.*", 1), 10 - 2);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.find("lll"), std::string::npos);
        EXPECT_EQ(entry.find("/zz"), std::string::npos);
    }
    EXPECT_NE(std::find(entries.begin(), entries.end(), "file: " + root + "/" + std::string(room, 'k') + " (4)"),
              entries.end());
}

TEST_F(CollectFilesTest, IsDirectoryTellsFoldersFromEverythingElse)
{
    fs::create_directory_symlink(root + "/sub", root + "/link-to-sub");
    EXPECT_TRUE(qm::IsDirectory(root));
    // A link to a folder counts as a folder, while a file, a missing path and an empty string do
    // not.
    EXPECT_TRUE(qm::IsDirectory(root + "/link-to-sub"));
    EXPECT_FALSE(qm::IsDirectory(root + "/a.txt"));
    EXPECT_FALSE(qm::IsDirectory(root + "/missing"));
    EXPECT_FALSE(qm::IsDirectory(""));
}

} // namespace
