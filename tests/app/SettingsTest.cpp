/*
 * Tests LoadSettings, SaveSettings, the window position functions, RaiseKeyPositions, UnquotePath
 * and SettingsPath against files in a temporary directory. SampleSettings, kSampleSection and
 * HistoryLines build one set of settings together with the exact text SaveSettings must write for
 * it, so round trips are checked byte for byte. Further cases cover the defaults when no file
 * exists, a history with gaps, a file in foreign form whose unknown lines must survive, cut texts,
 * window positions, failed saves and a second instance saving the same file.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/Random.h"
#include "support/TempDir.h"

namespace {

using namespace qm;

std::string ReadText(const std::string& path)
{
    const auto bytes = qmtest::readFile(path);
    return {bytes.begin(), bytes.end()};
}

// Compares every field the tests set; key entries are compared only up to keyCount, after
// asserting that both counts match.
void ExpectSameSettings(const Settings& a, const Settings& b)
{
    EXPECT_EQ(a.DragDropFileMask, b.DragDropFileMask);
    EXPECT_EQ(a.IncludeSubDirs, b.IncludeSubDirs);
    EXPECT_EQ(a.CipherSuffix, b.CipherSuffix);
    EXPECT_EQ(a.AsciiSuffix, b.AsciiSuffix);
    EXPECT_EQ(a.DecodePrefix, b.DecodePrefix);
    EXPECT_EQ(a.DeleteafterOperation, b.DeleteafterOperation);
    EXPECT_EQ(a.ConsumeKey, b.ConsumeKey);
    EXPECT_EQ(a.Authenticate, b.Authenticate);
    EXPECT_EQ(a.RndSeed, b.RndSeed);
    EXPECT_EQ(a.RndNum, b.RndNum);
    EXPECT_EQ(a.RndMul, b.RndMul);
    EXPECT_EQ(a.RndAdd, b.RndAdd);
    EXPECT_EQ(a.MixWindowSize, b.MixWindowSize);
    EXPECT_EQ(a.MixNumExchg, b.MixNumExchg);
    EXPECT_EQ(a.MixNumPass, b.MixNumPass);
    EXPECT_EQ(a.RepLimWindowSize, b.RepLimWindowSize);
    ASSERT_EQ(a.keyCount, b.keyCount);
    for (std::size_t i = 0; i < static_cast<std::size_t>(a.keyCount); ++i) {
        EXPECT_EQ(a.keys[i].consumed, b.keys[i].consumed) << i;
        EXPECT_EQ(a.keys[i].path, b.keys[i].path) << i;
    }
}

class SettingsFile : public ::testing::Test {
protected:
    qmtest::TempDir dir;
    // Each test gets its own temporary directory, so path starts without a file unless the test
    // writes one.
    const std::string path = dir.file("quillmark.INI");
};

// Every value differs from the defaults checked in NoFileGivesTheDefaults, so a setting that fails
// to save or load shows up; the paths hold a blank and parentheses to test the quoting.
Settings SampleSettings(int keyCount)
{
    Settings s;
    s.DragDropFileMask = "*.txt";
    s.IncludeSubDirs = 0;
    s.CipherSuffix = ".enc";
    s.AsciiSuffix = ".txt";
    s.DecodePrefix = "plain_";
    s.DeleteafterOperation = 1;
    s.ConsumeKey = 1;
    s.Authenticate = 1;
    // The largest 32-bit value shows that RndSeed keeps all 32 bits.
    s.RndSeed = 4294967295u;
    s.RndNum = 2;
    s.RndMul = 69069;
    s.RndAdd = 1;
    s.MixWindowSize = 4096;
    s.MixNumExchg = 100;
    s.MixNumPass = 7;
    s.RepLimWindowSize = 32;
    s.keyCount = keyCount;
    for (int i = 0; i < keyCount; ++i) {
        // Key i+1 is named k<i+1> and has consumed 1000·(i+1), as HistoryLines writes them.
        s.keys[static_cast<std::size_t>(i)].path = "/keys/k" + std::to_string(i + 1) + " (copy).pad";
        s.keys[static_cast<std::size_t>(i)].consumed = static_cast<std::uint32_t>(1000 * (i + 1));
    }
    return s;
}

// The exact [Quillmark] section SaveSettings writes for SampleSettings, in its key order and with
// CR LF line ends.
const char* const kSampleSection =
    "[Quillmark]\r\n"
    "RndSeed=4294967295\r\n"
    "RndNum=2\r\n"
    "RndMul=69069\r\n"
    "RndAdd=1\r\n"
    "MixWindowSize=4096\r\n"
    "MixNumExchg=100\r\n"
    "MixNumPass=7\r\n"
    "RepLimWindowSize=32\r\n"
    "DeleteafterOperation=1\r\n"
    "ConsumeKey=1\r\n"
    "DecodePrefix=plain_\r\n"
    "CipherSuffix=.enc\r\n"
    "AsciiSuffix=.txt\r\n"
    "IncludeSubDirs=0\r\n"
    "DragDropFileMask=*.txt\r\n"
    "Authenticate=1\r\n";

// The [Key-History] section for the first keyCount sample keys, numbered from 1, each path in
// double quotes; the leading blank line separates it from the section before.
std::string HistoryLines(int keyCount)
{
    std::string text = "\r\n[Key-History]\r\n";
    for (int n = 1; n <= keyCount; ++n)
        text += "Index" + std::to_string(n) + "=" + std::to_string(1000 * n) + "\r\nFName" + std::to_string(n) +
                "=\"/keys/k" + std::to_string(n) + " (copy).pad\"\r\n";
    return text;
}

TEST_F(SettingsFile, RoundTripsEverySettingAndAFullHistory)
{
    const Settings full = SampleSettings(8);
    ASSERT_TRUE(SaveSettings(full, path));
    EXPECT_EQ(ReadText(path), kSampleSection + HistoryLines(8));

    Settings loaded;
    LoadSettings(loaded, path);
    ExpectSameSettings(loaded, full);
    // GeneratorParameters yields the multiplier and increment, here 69069 and 1 from the sample.
    EXPECT_EQ(GeneratorParameters(loaded), (RandomParameters{69069u, 1u}));

    // A shorter history deletes the stale Index and FName keys.
    ASSERT_TRUE(SaveSettings(SampleSettings(3), path));
    EXPECT_EQ(ReadText(path), kSampleSection + HistoryLines(3));
}

TEST_F(SettingsFile, NoFileGivesTheDefaults)
{
    // Loading starts from non-default values, so the check proves that a missing file resets every
    // field instead of leaving it.
    Settings loaded = SampleSettings(2);
    LoadSettings(loaded, path);
    ExpectSameSettings(loaded, DefaultSettings());
    EXPECT_EQ(loaded.DragDropFileMask, "*.*");
    EXPECT_EQ(loaded.IncludeSubDirs, 1);
    EXPECT_EQ(loaded.CipherSuffix, ".qmk");
    EXPECT_EQ(loaded.AsciiSuffix, ".asc");
    EXPECT_EQ(loaded.DecodePrefix, "~");
    EXPECT_EQ(loaded.RndSeed, kDefaultRndSeed);
    EXPECT_EQ(loaded.RndNum, 1048576u);
    EXPECT_EQ(loaded.RndMul, kDefaultRndMul);
    EXPECT_EQ(loaded.RndAdd, kDefaultRndAdd);
    EXPECT_EQ(GeneratorParameters(loaded), kBuiltInParameters);
    EXPECT_EQ(loaded.MixWindowSize, 8192u);
    EXPECT_EQ(loaded.MixNumExchg, 16384u);
    EXPECT_EQ(loaded.MixNumPass, 4u);
    EXPECT_EQ(loaded.RepLimWindowSize, 64u);
    EXPECT_EQ(loaded.keyCount, 0);
    EXPECT_TRUE(loaded.keys[0].path.empty());
    EXPECT_EQ(loaded.keys[0].consumed, 0u);

    // rect starts as 1 2 3 4; the failed LoadWindowPos must still zero it, as the checks of left
    // and height below show.
    WindowRect rect{1, 2, 3, 4};
    EXPECT_FALSE(LoadWindowPos(path, rect));
    EXPECT_FALSE(SaveSettings(loaded, "")); // no usable settings path
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.height, 0);
}

TEST_F(SettingsFile, HistoryGapsCompactOnLoadAndSave)
{
    struct Case {
        const char* history;
        std::vector<std::pair<std::uint32_t, std::string>> entries;
    };
    // In the first case Index2 has no FName and is dropped; in the second, entries whose path is
    // empty, empty quotes or missing are dropped, quoted and unquoted paths both load, and the
    // rest close up from 1.
    const Case cases[] = {
        {"Index1=11\nFName1=\"/k/one\"\nIndex2=22\nIndex3=33\nFName3=\"/k/three\"\n",
         {{11, "/k/one"}, {33, "/k/three"}}},
        {"Index1=1\nFName1=/k/a\nIndex2=2\nFName2=\"/k/b\"\nIndex3=3\nFName3=\nIndex4=4\nFName4=\"\"\n"
         "Index5=5\nFName5=\"/k/e\"\nIndex8=8\n",
         {{1, "/k/a"}, {2, "/k/b"}, {5, "/k/e"}}},
    };
    for (const Case& c : cases) {
        qmtest::writeFile(path, std::string("[Key-History]\n") + c.history);
        Settings loaded;
        LoadSettings(loaded, path);
        ASSERT_EQ(loaded.keyCount, static_cast<std::int32_t>(c.entries.size()));
        std::string expected = "[Key-History]\r\n";
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(loaded.keys[i].consumed, c.entries[i].first);
            EXPECT_EQ(loaded.keys[i].path, c.entries[i].second);
            const std::string n = std::to_string(i + 1);
            expected += "Index" + n + "=" + std::to_string(c.entries[i].first) + "\r\nFName" + n + "=\"" +
                        c.entries[i].second + "\"\r\n";
        }
        // The slot after the last loaded entry stays empty.
        EXPECT_TRUE(loaded.keys[c.entries.size()].path.empty());

        ASSERT_TRUE(SaveSettings(loaded, path));
        const std::string text = ReadText(path);
        // The history section stays first, as in the written file; whatever the save adds after it
        // is not checked here.
        EXPECT_EQ(text.substr(0, expected.size()), expected);
        // No numbered key past the compacted count remains, so the old higher-numbered lines were
        // deleted.
        EXPECT_EQ(text.find("Index" + std::to_string(c.entries.size() + 1)), std::string::npos);
        EXPECT_EQ(text.find("FName" + std::to_string(c.entries.size() + 1)), std::string::npos);
    }
}

// The form another installation writes: CR LF or LF, other letter case, blanks, comments, extra keys.
TEST_F(SettingsFile, LoadsAForeignFileAndKeepsItsUnknownLines)
{
    const std::string foreign =
        "; written elsewhere\r\n"
        "[quillmark]\r\n"
        "rndmul = 69069\r\n"
        "RNDADD=1\r\n"
        "CipherSuffix =  .enc  \r\n"
        "MixNumPass=abc\r\n"
        "Theme=dark\r\n"
        "WindowPos=10 20 600 400\r\n"
        "\r\n"
        "[KEY-HISTORY]\r\n"
        "index1=100\r\n"
        "fname1=  \"C:\\k\\a.pad\"\r\n"
        "\r\n"
        "[Other]\r\n"
        "x=1\r\n";
    // The same file is loaded once with CR LF and once with bare LF line ends, made by erasing
    // each CR.
    for (const bool crlf : {true, false}) {
        std::string text = foreign;
        if (!crlf)
            for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
                text.erase(at, 1);
        qmtest::writeFile(path, text);

        Settings loaded;
        LoadSettings(loaded, path);
        EXPECT_EQ(loaded.RndMul, 69069u);
        EXPECT_EQ(loaded.RndAdd, 1u);
        EXPECT_EQ(loaded.CipherSuffix, ".enc");
        EXPECT_EQ(loaded.MixNumPass, 0u); // not a number
        // A setting the file lacks keeps its default.
        EXPECT_EQ(loaded.AsciiSuffix, ".asc");
        ASSERT_EQ(loaded.keyCount, 1);
        EXPECT_EQ(loaded.keys[0].consumed, 100u);
        // Blanks before the opening quote are skipped, and backslashes stay as they are.
        EXPECT_EQ(loaded.keys[0].path, "C:\\k\\a.pad");

        ASSERT_TRUE(SaveSettings(loaded, path));
        // Known keys are rewritten in place under their own spelling and without blanks; unknown
        // lines such as Theme and WindowPos stay; missing settings are appended at the end of the
        // section in SaveSettings' order, before its blank line; other sections stay untouched,
        // and every line ends in CR LF.
        EXPECT_EQ(ReadText(path),
                  "; written elsewhere\r\n"
                  "[quillmark]\r\n"
                  "rndmul=69069\r\n"
                  "RNDADD=1\r\n"
                  "CipherSuffix=.enc\r\n"
                  "MixNumPass=0\r\n"
                  "Theme=dark\r\n"
                  "WindowPos=10 20 600 400\r\n"
                  "RndSeed=" +
                      std::to_string(kDefaultRndSeed) +
                      "\r\n"
                      "RndNum=1048576\r\n"
                      "MixWindowSize=8192\r\n"
                      "MixNumExchg=16384\r\n"
                      "RepLimWindowSize=64\r\n"
                      "DeleteafterOperation=0\r\n"
                      "ConsumeKey=0\r\n"
                      "DecodePrefix=~\r\n"
                      "AsciiSuffix=.asc\r\n"
                      "IncludeSubDirs=1\r\n"
                      "DragDropFileMask=*.*\r\n"
                      "Authenticate=0\r\n"
                      "\r\n"
                      "[KEY-HISTORY]\r\n"
                      "index1=100\r\n"
                      "fname1=\"C:\\k\\a.pad\"\r\n"
                      "\r\n"
                      "[Other]\r\n"
                      "x=1\r\n")
            << (crlf ? "CR LF" : "LF");
    }
}

TEST_F(SettingsFile, CutsLongTexts)
{
    // Texts of 40 characters load as their first 31; a history path is cut to 255 characters of
    // the stored value.
    const std::string longText(40, 's');
    const std::string longPath = "/" + std::string(299, 'p');
    qmtest::writeFile(path, "[Quillmark]\nDecodePrefix=" + longText + "\nCipherSuffix=" + longText +
                                "\nAsciiSuffix=" + longText + "\nDragDropFileMask=" + longText +
                                "\n[Key-History]\nFName1=\"" + longPath + "\"\nFName2=" + longPath + "\n");
    Settings loaded;
    LoadSettings(loaded, path);
    for (const std::string* text :
         {&loaded.DecodePrefix, &loaded.CipherSuffix, &loaded.AsciiSuffix, &loaded.DragDropFileMask})
        EXPECT_EQ(*text, longText.substr(0, 31));
    ASSERT_EQ(loaded.keyCount, 2);
    EXPECT_EQ(loaded.keys[0].path, longPath.substr(0, 254)); // 255 with the opening quote
    EXPECT_EQ(loaded.keys[1].path, longPath.substr(0, 255));
}

TEST_F(SettingsFile, WindowPosNeedsFourNumbers)
{
    struct Case {
        const char* value;
        bool read;
        WindowRect rect;
    };
    // Only four blank-separated integers count, negatives included; any other form fails and
    // leaves rect zeroed.
    const Case cases[] = {
        {"10 20 600 400", true, {10, 20, 600, 400}},
        {"-8 -8 1936 1056", true, {-8, -8, 1936, 1056}},
        {"10 20 600", false, {}},
        {"text", false, {}},
        {"10,20,600,400", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        qmtest::writeFile(path, std::string("[Quillmark]\r\nWindowPos=") + c.value + "\r\n");
        WindowRect rect{9, 9, 9, 9};
        EXPECT_EQ(LoadWindowPos(path, rect), c.read) << c.value;
        EXPECT_EQ(rect.left, c.rect.left) << c.value;
        EXPECT_EQ(rect.top, c.rect.top) << c.value;
        EXPECT_EQ(rect.width, c.rect.width) << c.value;
        EXPECT_EQ(rect.height, c.rect.height) << c.value;
    }
}

TEST_F(SettingsFile, WindowPosAndSettingsShareTheFile)
{
    // WindowPos is saved first, so SaveSettings must keep it as an unknown line at the head of the
    // section; the 37 characters are the 13 of the header and the 24 of that line.
    ASSERT_TRUE(SaveWindowPos(path, {-5, 7, 800, 600}));
    ASSERT_TRUE(SaveSettings(SampleSettings(1), path));
    EXPECT_EQ(ReadText(path).substr(0, 37), "[Quillmark]\r\nWindowPos=-5 7 800 600\r\n");
    WindowRect rect;
    ASSERT_TRUE(LoadWindowPos(path, rect));
    EXPECT_EQ(rect.left, -5);
    EXPECT_EQ(rect.top, 7);
    EXPECT_EQ(rect.width, 800);
    EXPECT_EQ(rect.height, 600);
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFile)
{
    const std::string folder = dir.file("ro");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string inFolder = folder + "/quillmark.INI";
    // The first save, while the folder is still writable, creates the file to compare against.
    ASSERT_TRUE(SaveSettings(SampleSettings(2), inFolder));
    const std::string before = ReadText(inFolder);
    ::chmod(folder.c_str(), 0555);
    // With the folder read-only, both kinds of save fail and the file keeps its old text.
    EXPECT_FALSE(SaveSettings(SampleSettings(5), inFolder));
    EXPECT_FALSE(SaveWindowPos(inFolder, {1, 2, 3, 4}));
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(ReadText(inFolder), before);
}

// The desktop program and the command-line tool share the file: what one instance saved about a
// key's position must survive the other's save from an older copy, and reach its copy before it
// spends pad bytes.
TEST_F(SettingsFile, KeyPositionsSavedByAnotherInstanceAreNeverLowered)
{
    Settings stale = SampleSettings(3); // k1 at 1000, k2 at 2000, k3 at 3000
    ASSERT_TRUE(SaveSettings(stale, path));

    Settings other;
    LoadSettings(other, path);
    other.keys[1].consumed = 50000; // k2 spent further by the other instance
    other.keys[2].consumed = 10;    // a lower value is no reason to go back
    ASSERT_TRUE(SaveSettings(other, path));

    stale.keys[0].consumed = 1500; // k1 spent further here
    // This save comes from the copy that still holds 2000 for k2: the file's 50000 must win, k1's
    // 1500 from this copy is higher and is kept, and k3 stays at 3000 although the other instance
    // wrote 10.
    ASSERT_TRUE(SaveSettings(stale, path));
    Settings loaded;
    LoadSettings(loaded, path);
    EXPECT_EQ(loaded.keys[0].consumed, 1500u);
    EXPECT_EQ(loaded.keys[1].consumed, 50000u);
    EXPECT_EQ(loaded.keys[2].consumed, 3000u);
    EXPECT_EQ(stale.keys[1].consumed, 2000u); // saving leaves the caller's copy alone

    // RaiseKeyPositions lifts each key of the copy to the file's value where that is higher.
    RaiseKeyPositions(stale, path);
    EXPECT_EQ(stale.keys[0].consumed, 1500u);
    EXPECT_EQ(stale.keys[1].consumed, 50000u);
    EXPECT_EQ(stale.keys[2].consumed, 3000u);

    // Matched by path, wherever the key stands in either history; a missing file raises nothing.
    Settings reordered = SampleSettings(3);
    // After the swap keys[0] is k2 and keys[1] is k1, and each is matched by path to its entry in
    // the file.
    std::swap(reordered.keys[0], reordered.keys[1]);
    RaiseKeyPositions(reordered, path);
    EXPECT_EQ(reordered.keys[0].consumed, 50000u);
    EXPECT_EQ(reordered.keys[1].consumed, 1500u);
    Settings untouched = SampleSettings(2);
    RaiseKeyPositions(untouched, dir.file("missing.INI"));
    EXPECT_EQ(untouched.keys[1].consumed, 2000u);

    // A hand-edited file may name one key twice: its entries pair in order, so a file just loaded
    // saves unchanged.
    const std::string handEdited = dir.file("twice.INI");
    // Entries 1 and 3 both name k1, at 1000 and 3000.
    Settings twice = SampleSettings(3);
    twice.keys[2].path = twice.keys[0].path;
    ASSERT_TRUE(SaveSettings(twice, handEdited));
    Settings loadedTwice;
    LoadSettings(loadedTwice, handEdited);
    ASSERT_TRUE(SaveSettings(loadedTwice, handEdited));
    Settings reloadedTwice;
    LoadSettings(reloadedTwice, handEdited);
    // Pairing in order keeps each duplicate's own value instead of raising both to the higher
    // 3000.
    EXPECT_EQ(reloadedTwice.keys[0].consumed, 1000u);
    EXPECT_EQ(reloadedTwice.keys[2].consumed, 3000u);
}

TEST(UnquotePath, Forms)
{
    struct Case {
        const char* stored;
        const char* path;
    };
    // A leading quote is dropped and the path ends at the next quote; without quotes the value is
    // taken after its leading blanks; a missing closing quote keeps the rest.
    const Case cases[] = {
        {"\"C:\\k\\a.pad\"", "C:\\k\\a.pad"},
        {"   \"/k/a.pad\"", "/k/a.pad"},
        {"/k/a.pad", "/k/a.pad"},
        {"  /k/a.pad", "/k/a.pad"},
        {"\"/k/a.pad", "/k/a.pad"},
        {"\"/k/a\" tail\"", "/k/a"},
        {"\"\"", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnquotePath(c.stored), c.path) << c.stored;
}

TEST(SettingsPath, NamesTheFileAfterTheProgram)
{
    struct Case {
        const char* directory;
        const char* program;
        const char* path;
    };
    // The 246 characters of deep plus "/quillmark.INI" make 260, which is refused; with
    // "/quill.INI" the path has 256 and is kept.
    const std::string deep = "/" + std::string(245, 'd');
    const std::string deepPath = deep + "/quill.INI";
    // The INI name is the program's file name without its directory or extension, joined to the
    // directory with exactly one slash.
    const Case cases[] = {
        {"/home/u", "quillmark", "/home/u/quillmark.INI"},
        {"/home/u", "/usr/bin/quillmark", "/home/u/quillmark.INI"},
        {"/home/u/", "./pad.exe", "/home/u/pad.INI"},
        {"/", "quillmark", "/quillmark.INI"},
        {deep.c_str(), "quillmark", ""}, // 260 characters: refused rather than cut
        {deep.c_str(), "quill", deepPath.c_str()},
        {"/home/u", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsPath(c.directory, c.program), c.path) << c.directory << " " << c.program;

    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    const std::string directory = cwd;
    // With one argument the directory is the current working directory; a root directory gets no
    // second slash.
    EXPECT_EQ(SettingsPath("/opt/quillmark/bin/quillmark"),
              directory + (directory == "/" ? "" : "/") + "quillmark.INI");
}

} // namespace
