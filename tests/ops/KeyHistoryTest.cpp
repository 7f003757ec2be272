/*
 * Exercises the key history: how choosing a file reorders the at most eight entries, which paths
 * are refused, and that accepted paths survive a save and load. It also covers the key box lines
 * shown to the user, mapping a line back to a path, the byte-count and consumption texts, clamping
 * of huge files, and finding a file's highest recorded position under any spelling. Shortage
 * reports and the browse flow close it. A fake UI records lines, statuses, messages and beeps, so
 * each test checks what the user would see, and the browse tests read the saved settings file
 * back.
 */
#include "ops/KeyHistory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ops/ByteCountText.h"
#include "ops/FakeKeyUi.h"
#include "support/TempDir.h"
#include "texts/Texts.h"

namespace {

using namespace qm;

// Entries follow the given order with consumed 100, 101 and so on, so an entry that moves can be
// recognised by its count; all are writable and 5000 bytes long.
Settings HistoryOf(std::initializer_list<const char*> paths)
{
    Settings settings;
    std::uint32_t consumed = 100;
    for (const char* path : paths) {
        KeyRecord& key = settings.keys[static_cast<std::size_t>(settings.keyCount++)];
        key.path = path;
        key.consumed = consumed++;
        key.size = 5000;
        key.writable = 1;
    }
    return settings;
}

// Only the first keyCount entries count; later array slots are ignored.
std::vector<std::string> Paths(const Settings& settings)
{
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < settings.keyCount; ++i)
        paths.push_back(settings.keys[static_cast<std::size_t>(i)].path);
    return paths;
}

// resize_file extends the empty file, so large sizes need no written data.
void MakeFile(const std::string& path, std::uintmax_t size)
{
    qmtest::writeFile(path, std::string());
    std::filesystem::resize_file(path, size);
}

// A newly chosen file starts at position 0, with size and writability taken from the file itself.
TEST(UseKeyFile, NewFileInEmptyHistoryIsMeasured)
{
    qmtest::TempDir dir;
    MakeFile(dir.file("a.pad"), 3000);
    Settings settings;
    ASSERT_TRUE(UseKeyFile(settings, dir.file("a.pad")));
    ASSERT_EQ(settings.keyCount, 1);
    EXPECT_EQ(settings.keys[0].path, dir.file("a.pad"));
    EXPECT_EQ(settings.keys[0].consumed, 0u);
    EXPECT_EQ(settings.keys[0].size, 3000u);
    EXPECT_EQ(settings.keys[0].writable, 1);
}

// Each case starts from the same four entries; "/k/c" in an expected order stands for "/k/c
// (x).pad" and is replaced below.
TEST(UseKeyFile, Reorders)
{
    struct Case {
        const char* name;
        std::vector<const char*> chosen;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"entry 0 stays", {"/k/a"}, {"/k/a", "/k/b", "/k/c", "/k/d"}},
        {"entry 3 to the front", {"/k/d"}, {"/k/d", "/k/a", "/k/b", "/k/c"}},
        {"prefix of a path is a new file", {"/k/c (x"}, {"/k/c (x", "/k/a", "/k/b", "/k/c (x).pad", "/k/d"}},
        {"new file in front", {"/k/new"}, {"/k/new", "/k/a", "/k/b", "/k/c (x).pad", "/k/d"}},
    };
    for (const Case& c : cases) {
        // "/k/c (x" is a prefix of an existing path yet must become a new entry, which grows the
        // history to five.
        Settings settings = HistoryOf({"/k/a", "/k/b", "/k/c (x).pad", "/k/d"});
        const Settings before = settings;
        for (const char* path : c.chosen)
            ASSERT_TRUE(UseKeyFile(settings, path)) << c.name;
        std::vector<std::string> expected;
        for (const std::string& path : c.order)
            expected.push_back(path == "/k/c" ? "/k/c (x).pad" : path);
        EXPECT_EQ(Paths(settings), expected) << c.name;
        // Moved entries keep their fields.
        for (const KeyRecord& old : before.keys)
            for (const KeyRecord& now : settings.keys)
                if (!old.path.empty() && now.path == old.path) {
                    EXPECT_EQ(now.consumed, old.consumed) << c.name;
                    EXPECT_EQ(now.size, old.size) << c.name;
                }
    }
}

TEST(UseKeyFile, NinthKeyDropsTheEighth)
{
    Settings settings = HistoryOf({"/k/1", "/k/2", "/k/3", "/k/4", "/k/5", "/k/6", "/k/7", "/k/8"});
    ASSERT_TRUE(UseKeyFile(settings, "/k/9"));
    EXPECT_EQ(settings.keyCount, 8);
    EXPECT_EQ(Paths(settings),
              (std::vector<std::string>{"/k/9", "/k/1", "/k/2", "/k/3", "/k/4", "/k/5", "/k/6", "/k/7"}));
    EXPECT_EQ(settings.keys[0].consumed, 0u);
    EXPECT_EQ(settings.keys[0].size, 0u); // not there: measured as empty, read-only
    EXPECT_EQ(settings.keys[0].writable, 0);
}

// A chosen key is the file chosen, never another entry whose path merely begins with its name.
TEST(UseKeyFile, OnlyTheExactPathMatches)
{
    // The exact match is entry 1 with consumed 101; it must move to the front rather than entry 0,
    // whose path merely starts with the chosen name.
    Settings settings = HistoryOf({"C:\\k\\a.pad.old", "C:\\k\\a.pad"});
    ASSERT_TRUE(UseKeyFile(settings, "C:\\k\\a.pad"));
    EXPECT_EQ(Paths(settings), (std::vector<std::string>{"C:\\k\\a.pad", "C:\\k\\a.pad.old"}));
    EXPECT_EQ(settings.keys[0].consumed, 101u);

    // With only the longer name known, the chosen path is new and starts at 0.
    settings = HistoryOf({"C:\\k\\a.pad.old"});
    ASSERT_TRUE(UseKeyFile(settings, "C:\\k\\a.pad"));
    EXPECT_EQ(Paths(settings), (std::vector<std::string>{"C:\\k\\a.pad", "C:\\k\\a.pad.old"}));
    EXPECT_EQ(settings.keys[0].consumed, 0u);
}

TEST(UseKeyFile, RefusesPathsTheFileCannotHold)
{
    Settings settings = HistoryOf({"/k/a"});
    // Refused: empty, one character over kMaxKeyPathLength, a newline, and double quotes, which
    // the file uses around paths.
    const std::string refused[] = {"", "/" + std::string(kMaxKeyPathLength, 'p'), "/k/x\ny", "/k/\"x\".pad"};
    for (const std::string& path : refused)
        EXPECT_FALSE(UseKeyFile(settings, path)) << path.size();
    // Exactly kMaxKeyPathLength characters including the slash is the longest accepted.
    const std::string longest = "/" + std::string(kMaxKeyPathLength - 1, 'p');
    ASSERT_TRUE(UseKeyFile(settings, longest));
    EXPECT_EQ(settings.keyCount, 2);

    // The longest accepted path comes back from the file unchanged.
    qmtest::TempDir dir;
    ASSERT_TRUE(SaveSettings(settings, dir.file("quillmark.INI")));
    Settings loaded;
    LoadSettings(loaded, dir.file("quillmark.INI"));
    EXPECT_EQ(Paths(loaded), (std::vector<std::string>{longest, "/k/a"}));
}

TEST(KeyBox, LineLookupFindsPathsHoldingAParenthesis)
{
    Settings settings = HistoryOf({"/k/x (2).pad", "/k/x (3).pad", "/k/y"});
    qmtest::FakeKeyUi ui;
    FillKeyBox(settings, ui);
    ASSERT_EQ(ui.keyLines.size(), 3u);
    EXPECT_EQ(KeyPathFromBoxLine(ui.keyLines[1]), "/k/x");
    // Matching the whole line to a label finds "/k/x (3).pad" despite the ambiguous cut.
    SelectKeyBoxLine(settings, ui.keyLines[1], ui);
    EXPECT_EQ(settings.keys[0].path, "/k/x (3).pad");
    SelectKeyBoxLine(settings, ui.keyLines[2], ui);
    EXPECT_EQ(settings.keys[0].path, "/k/y");
    // A line that matches no label falls back to the cut text as a prefix.
    SelectKeyBoxLine(settings, "/k/x (stale label)", ui);
    EXPECT_EQ(settings.keys[0].path, "/k/x (3).pad");
    // Every selection found an entry, so nothing was reported.
    EXPECT_TRUE(ui.messages.empty());
}

TEST(FormatByteCount, Forms)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {1023, "1023"},
        {1024, " 1.0 KB"},
        {1536, " 1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, " 1.0 MB"},
        {10 * 1048576, "10.0 MB"},
        {3LL * 1024 * 1048576, "3072.0 MB"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(FormatByteCount(n), text) << n;
}

// Label counts are consumed / size and consumed as a percentage of size with two decimals: 1024 of
// 1536 gives 66.67%, 1536 of 1048575 gives 0.15%, and 1500 of 1000 gives 150.00% without clamping.
TEST(KeyBox, LabelsShowConsumptionOfMeasuredFiles)
{
    struct Case {
        std::uintmax_t size;
        std::uint32_t consumed;
        const char* counts;
    };
    const Case cases[] = {
        {1023, 0, "0 / 1023,  0.00%)"},
        {1024, 1023, "1023 /  1.0 KB, 99.90%)"},
        {1536, 1024, " 1.0 KB /  1.5 KB, 66.67%)"},
        {1048575, 1536, " 1.5 KB / 1024.0 KB,  0.15%)"},
        {1048576, 2048, " 2.0 KB /  1.0 MB,  0.20%)"},
        {10 * 1048576, 1048576, " 1.0 MB / 10.0 MB, 10.00%)"},
        {1000, 1500, " 1.5 KB / 1000, 150.00%)"}, // shrunk below consumed
    };
    qmtest::TempDir dir;
    Settings settings;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        KeyRecord& key = settings.keys[i];
        key.path = dir.file("k" + std::to_string(i) + ".pad");
        key.consumed = cases[i].consumed;
        MakeFile(key.path, cases[i].size);
    }
    settings.keyCount = static_cast<std::int32_t>(std::size(cases));
    // An absent file marked writable, to show that filling the box measures it and clears the
    // flag.
    settings.keys[7].path = dir.file("missing.pad");
    settings.keys[7].writable = 1;
    settings.keyCount = 8;

    qmtest::FakeKeyUi ui;
    FillKeyBox(settings, ui);
    ASSERT_EQ(ui.keyLines.size(), 8u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ui.keyLines[i], settings.keys[i].path + " (" + cases[i].counts) << i;
        // Filling the box remeasured every file.
        EXPECT_EQ(settings.keys[i].size, cases[i].size);
        EXPECT_EQ(settings.keys[i].writable, 1);
    }
    // Size 0 shows 0.00% rather than failing, and " - rd" marks an entry that is not writable.
    EXPECT_EQ(ui.keyLines[7], dir.file("missing.pad") + " (0 / 0,  0.00% - rd)");
    EXPECT_EQ(settings.keys[7].writable, 0);
}

TEST(KeyBox, HugeKeyFileIsClampedTo32Bits)
{
    qmtest::TempDir dir;
    KeyRecord key;
    key.path = dir.file("huge.pad");
    // 2^32 + 10 does not fit 32 bits; the size clamps to 2^32 - 1, which the label rounds to
    // 4096.0 MB.
    MakeFile(key.path, (std::uintmax_t{1} << 32) + 10); // sparse
    MeasureKey(key);
    EXPECT_EQ(key.size, 4294967295u);
    EXPECT_EQ(KeyLabel(key), key.path + " (0 / 4096.0 MB,  0.00%)");
}

// Every history entry that reaches the same file counts, whatever its spelling or link.
TEST(KnownKeyPosition, TakesTheHighestEntryOfTheSameFile)
{
    qmtest::TempDir dir;
    MakeFile(dir.file("k.pad"), 100);
    MakeFile(dir.file("other.pad"), 100);
    std::filesystem::create_symlink(dir.file("k.pad"), dir.file("link.pad"));
    const std::string spelled = dir.path() + "/./k.pad";
    const std::string link = dir.file("link.pad");
    const std::string other = dir.file("other.pad");
    // The entry written with "/./" has consumed 100 and the link 102; both reach k.pad, so the
    // higher 102 is returned, and a file with no entry gives 0.
    Settings settings = HistoryOf({spelled.c_str(), other.c_str(), link.c_str()}); // 100, 101, 102
    EXPECT_EQ(KnownKeyPosition(settings, dir.file("k.pad")), 102u);
    EXPECT_EQ(KnownKeyPosition(settings, other), 101u);
    EXPECT_EQ(KnownKeyPosition(settings, dir.file("new.pad")), 0u);
}

TEST(KeyShortage, ReportsOnlyWhenShort)
{
    KeyRecord key;
    key.path = "/k/a";
    key.size = 1000;
    key.consumed = 200;
    KeyRecord missing;
    missing.path = "/k/gone";
    struct Case {
        const KeyRecord* key;
        std::int64_t needed;
        bool shortage;
    };
    // 1000 - 200 leaves 800, so 800 fits and 801 is short; the absent key has size 0, so only a
    // need of 0 fits.
    const Case cases[] = {
        {&key, 800, false},  {&key, 801, true},
        {&key, 0, false},    {&missing, 0, false},
        {&missing, 1, true}, {&key, 4294967296LL + 100, true}, // a file of 4 GiB needs more than any key holds
    };
    for (const Case& c : cases) {
        qmtest::FakeKeyUi ui;
        EXPECT_EQ(ReportKeyShortage(c.needed, *c.key, ui), c.shortage) << c.needed;
        // Without a shortage nothing at all is shown.
        if (!c.shortage) {
            EXPECT_TRUE(ui.statuses.empty());
            EXPECT_TRUE(ui.messages.empty());
            continue;
        }
        EXPECT_EQ(ui.statuses, std::vector<std::string>{"Nicht genug Schlüssel zur Verschlüsselung vorhanden!"});
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  "Zur Verschlüsselung stehen nicht genügend Schlüssel zur Verfügung!\n"
                  "Bitte erweitern Sie den aktuellen Schlüssel oder generieren Sie\n"
                  "neuen Schlüssel mit dem Schlüsselgenerator.");
        EXPECT_EQ(ui.messages[0].caption, "Achtung!");
        EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    }
}

TEST(KeyShortage, WithNoKeyAtAllAsksToMakeOneFirst)
{
    // With no key at all the message opens with a different first line, but still points to the
    // key generator.
    const KeyRecord none; // entry 0 of an empty history
    qmtest::FakeKeyUi ui;
    EXPECT_TRUE(ReportKeyShortage(1, none, ui));
    EXPECT_EQ(ui.statuses, std::vector<std::string>{"Nicht genug Schlüssel zur Verschlüsselung vorhanden!"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("Es ist noch kein Schlüssel vorhanden!\n", 0), 0u) << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find("Schlüsselgenerator"), std::string::npos);
}

// The browse button's whole flow, for each combination of the consume switch and the file's state.
TEST(ChooseKeyFile, WarnsOnlyWhenUsedKeyCannotBeErased)
{
    struct Case {
        std::int32_t consumeKey;
        int mode; // -1: no file
        bool warns;
    };
    // Warns when consumption is on and the file is read-only or absent; with consumption off or a
    // writable file there is no warning.
    const Case cases[] = {{1, 0444, true}, {0, 0444, false}, {1, 0644, false}, {1, -1, true}};
    for (const Case& c : cases) {
        qmtest::TempDir dir;
        // The '%' in the name checks that the path reaches the message literally.
        const std::string key = dir.file("50% key.pad");
        if (c.mode >= 0) {
            MakeFile(key, 100);
            ::chmod(key.c_str(), static_cast<mode_t>(c.mode));
        }
        Settings settings = HistoryOf({"/k/old"});
        settings.ConsumeKey = c.consumeKey;
        qmtest::FakeKeyUi ui;
        // The browse flow refills the box, resets the status and saves the history at once, which
        // the reload below checks.
        ASSERT_TRUE(ChooseKeyFile(settings, key, dir.file("quillmark.INI"), ui));

        EXPECT_EQ(ui.keyLines.size(), 2u);
        EXPECT_EQ(ui.statuses, std::vector<std::string>{"Bereit."});
        EXPECT_EQ(ui.beeps, c.warns ? 1 : 0);
        ASSERT_EQ(ui.messages.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(ui.messages[0].text,
                      "Die Schlüsseldatei \"" + key +
                          "\" ist schreibgeschützt.\nDas Löschen von verbrauchten Schlüssel beim Ver- bzw. "
                          "Entschlüsseln ist nicht möglich!");
            EXPECT_EQ(ui.messages[0].caption, "Achtung!");
            EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
        }
        Settings saved;
        LoadSettings(saved, dir.file("quillmark.INI"));
        EXPECT_EQ(Paths(saved), (std::vector<std::string>{key, "/k/old"}));
    }
}

TEST(ChooseKeyFile, RefusedPathIsExplainedAndChangesNothing)
{
    qmtest::TempDir dir;
    Settings settings = HistoryOf({"/k/old"});
    qmtest::FakeKeyUi ui;
    // A newline makes the path unstorable: a beep and one message quoting the path, the history
    // untouched and no settings file written.
    EXPECT_FALSE(ChooseKeyFile(settings, "/k/bad\nname", dir.file("quillmark.INI"), ui));
    EXPECT_EQ(ui.beeps, 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("Diese Datei kann nicht als Schlüssel verwendet werden:\n/k/bad\nname\n", 0),
              0u);
    EXPECT_EQ(ui.statuses, std::vector<std::string>{"Bereit."});
    EXPECT_EQ(Paths(settings), std::vector<std::string>{"/k/old"});
    EXPECT_FALSE(std::filesystem::exists(dir.file("quillmark.INI")));
}

} // namespace
