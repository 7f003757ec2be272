/*
 * Checks IniFile against files written into a temporary directory: integer and string reads,
 * case-blind matching of sections and keys, edits that keep unrelated lines, and saving. Saves are
 * tested for leaving the old file whole on failure, writing through a symbolic link, keeping a
 * byte order mark and keeping the file's permission bits. Every edited text comes back with CR LF
 * line ends.
 */
#include "app/IniFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TempDir.h"

namespace {

using qm::IniFile;

std::string ReadText(const std::string& path)
{
    const auto bytes = qmtest::readFile(path);
    return {bytes.begin(), bytes.end()};
}

TEST(IniFile, ReadsIntegersAsTheProfileFunctionsDo)
{
    struct Case {
        const char* value;
        std::uint32_t expected;
    };
    // Integers come from a leading decimal run after blanks and an optional sign: "-1" wraps to
    // 4294967295, a value too large saturates, and "0x10" stops at its "0".
    const Case cases[] = {
        {"42", 42},
        {"  7  ", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"+5", 5},
        {"-1", 4294967295u},
        {"4294967295", 4294967295u},
        {"99999999999", 4294967295u}, // saturates instead of wrapping to a small number
        {"0x10", 0},
    };
    qmtest::TempDir dir;
    // Key k<i> holds case i, so each expectation names its case by index.
    std::string text = "[S]\r\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "k" + std::to_string(i) + "=" + cases[i].value + "\r\n";
    qmtest::writeFile(dir.file("a.ini"), text);

    const IniFile ini(dir.file("a.ini"));
    // A value that is present but not a number gives 0, not the default; only a missing key or
    // section gives 77.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini.readInt("S", "k" + std::to_string(i), 77), cases[i].expected) << cases[i].value;
    EXPECT_EQ(ini.readInt("S", "missing", 77), 77u);
    EXPECT_EQ(ini.readInt("NoSection", "k0", 77), 77u);
}

TEST(IniFile, MatchesSectionsAndKeysWithoutCaseAndSkipsComments)
{
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("a.ini"),
                      "Top=outside\n; Key=comment\n[ alpha ]\nKEY =  spaced value  \n"
                      "[beta]\nkey=second\n[Alpha]\nkey=duplicate section\n");
    const IniFile ini(dir.file("a.ini"));
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ini.readString("ALPHA", "key", "-", 255), "spaced value");
    EXPECT_EQ(ini.readString("Beta", "KEY", "-", 255), "second");
    // Top stands before any section header, so it belongs to no section.
    EXPECT_EQ(ini.readString("alpha", "Top", "-", 255), "-");
    // The size argument keeps at most that many characters, defaults included: 7 gives "default",
    // 6 gives "spaced".
    EXPECT_EQ(ini.readString("alpha", "missing", "default text", 7), "default");
    EXPECT_EQ(ini.readString("alpha", "key", "-", 6), "spaced");
}

TEST(IniFile, WritesInPlaceAppendsAndDeletesKeepingOtherLines)
{
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("a.ini"), "; head\n[One]\nA = 1\nb=2\n\n[Two]\nc=3\n");
    IniFile ini(dir.file("a.ini"));
    EXPECT_TRUE(ini.writeString("one", "a", "10"));
    EXPECT_TRUE(ini.writeString("ONE", "New", "x"));
    EXPECT_TRUE(ini.writeString("Three", "d", "4"));
    ini.deleteKey("one", "B");
    ini.deleteKey("one", "absent");
    // A value holding a line break is refused, so it cannot plant a section or key line in the
    // file.
    EXPECT_FALSE(ini.writeString("One", "forged", "v\r\n[Two]\r\nc=0"));
    // The existing key keeps its own spelling "A" but loses its blanks; a new key goes after the
    // last key of its section, before the blank line, and a new section is appended after a blank
    // line.
    EXPECT_EQ(ini.text(), "; head\r\n[One]\r\nA=10\r\nNew=x\r\n\r\n[Two]\r\nc=3\r\n\r\n[Three]\r\nd=4\r\n");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(ReadText(dir.file("a.ini")), ini.text());
}

TEST(IniFile, MissingFileStartsEmptyAndIsCreated)
{
    qmtest::TempDir dir;
    IniFile ini(dir.file("new.ini"));
    EXPECT_FALSE(ini.exists());
    EXPECT_FALSE(ini.unreadable());
    ini.writeString("S", "k", "v");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(ReadText(dir.file("new.ini")), "[S]\r\nk=v\r\n");
}

// Every failed write leaves the old file as it was and no temporary file behind.
TEST(IniFile, FailedSaveLeavesOldFileIntact)
{
    const std::string old = "[S]\r\nk=old\r\n";
    struct Case {
        const char* name;
        mode_t directoryMode;
        mode_t fileMode;
    };
    // Each case withholds one permission: writing in the directory, writing the file, or reading
    // it.
    const Case cases[] = {
        {"read-only directory", 0555, 0644},
        {"read-only file", 0755, 0444},
        {"unreadable file", 0755, 0200},
    };
    for (const Case& c : cases) {
        qmtest::TempDir dir;
        const std::string folder = dir.file("d");
        std::filesystem::create_directory(folder);
        const std::string path = folder + "/a.ini";
        qmtest::writeFile(path, old);
        ::chmod(path.c_str(), c.fileMode);
        ::chmod(folder.c_str(), c.directoryMode);

        IniFile ini(path);
        ini.writeString("S", "k", "new");
        EXPECT_FALSE(ini.save()) << c.name;

        ::chmod(folder.c_str(), 0755);
        ::chmod(path.c_str(), 0644);
        EXPECT_EQ(ReadText(path), old) << c.name;
        // A single entry in the folder shows the failed save left no temporary file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator{}), 1)
            << c.name;
    }
}

TEST(IniFile, KeepsByteOrderMarkAndSymbolicLink)
{
    qmtest::TempDir dir;
    const std::string target = dir.file("real.ini");
    // The file starts with the UTF-8 byte order mark; section S is still found, and the saved text
    // keeps the mark in front.
    qmtest::writeFile(target, "\xEF\xBB\xBF[S]\nk=1\n");
    std::filesystem::create_symlink(target, dir.file("link.ini"));
    IniFile ini(dir.file("link.ini"));
    EXPECT_EQ(ini.readInt("S", "k", 0), 1u);
    ini.writeString("S", "k", "2");
    ASSERT_TRUE(ini.save());
    // Saving writes through the link to its target instead of replacing the link with a file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(ReadText(target), "\xEF\xBB\xBF[S]\r\nk=2\r\n");
}

TEST(IniFile, SaveKeepsThePermissionsOfTheOldFile)
{
    qmtest::TempDir dir;
    const std::string path = dir.file("a.ini");
    qmtest::writeFile(path, "[S]\r\n");
    ::chmod(path.c_str(), 0640);
    IniFile ini(path);
    ini.writeString("S", "k", "v");
    ASSERT_TRUE(ini.save());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the permission bits are compared; the file type bits of st_mode are masked off.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

} // namespace
