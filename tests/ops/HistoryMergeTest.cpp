// The rule by which a save merges the key history in memory with the file's, and how a change
// written by another program between this process's load and save is recognised.

#include "app/HistoryMerge.h"
#include "app/IniFile.h"
#include "app/Settings.h"
#include "ops/KeyHistory.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <map>
#include <string>
#include <vector>

namespace {

using namespace qm;

// Builds a history from the defaults by appending each pair at the current keyCount, so the first
// pair becomes entry 0, the front of the history, and later pairs follow in the order given.
Settings History(const std::vector<std::pair<std::string, std::uint32_t>>& keys)
{
    Settings settings = DefaultSettings();
    for (const auto& [path, consumed] : keys) {
        settings.keys[static_cast<std::size_t>(settings.keyCount)].path = path;
        settings.keys[static_cast<std::size_t>(settings.keyCount)].consumed = consumed;
        ++settings.keyCount;
    }
    return settings;
}

// Only the paths, in stored order, so the comparisons check ordering alone; consumed counts are
// checked separately where they matter.
std::vector<std::string> Order(const Settings& settings)
{
    return KeyPaths(settings);
}

// Each case merges our history with the file's, given when keys were chosen in this process (here)
// and in the other program (elsewhere). In case three, our b at 300 beats the other program's x at
// 200, so b leads and x is placed before a, whose time is unknown. In case five, eight of ours
// plus x chosen elsewhere keeps only eight, so "8" falls off the end.
TEST(HistoryMerge, NewestFirstEachKeyOnceAtMostEight)
{
    struct Case {
        const char* what;
        Settings ours;
        Settings onFile;
        // Time each key was last chosen in this process; an empty map means nothing was chosen
        // here since the load.
        std::map<std::string, HistoryTime> here;
        // Time each key was chosen by the other program; only keys listed here can enter from the
        // file.
        std::map<std::string, HistoryTime> elsewhere;
        std::vector<std::string> order;
    };
    const Settings ab = History({{"a", 10}, {"b", 20}});
    const std::vector<Case> cases = {
        {"nothing chosen elsewhere: ours as it stands, the file's extra keys stay out",
         ab,
         History({{"x", 0}, {"a", 10}, {"b", 20}}),
         {},
         {},
         {"a", "b"}},
        {"chosen elsewhere after our last choice comes first",
         ab,
         History({{"x", 0}, {"a", 10}, {"b", 20}}),
         {{"a", 100}},
         {{"x", 200}},
         {"x", "a", "b"}},
        {"our choice after the other program's comes first",
         History({{"b", 20}, {"a", 10}}),
         History({{"x", 0}, {"a", 10}, {"b", 20}}),
         {{"b", 300}},
         {{"x", 200}},
         {"b", "x", "a"}},
        {"two keys chosen elsewhere keep their order",
         ab,
         History({{"y", 0}, {"x", 0}, {"a", 10}}),
         {},
         {{"y", 201}, {"x", 200}},
         {"y", "x", "a", "b"}},
        {"a ninth key pushes out the oldest",
         History({{"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 0}, {"6", 0}, {"7", 0}, {"8", 0}}),
         History({{"x", 0}}),
         {},
         {{"x", 5}},
         {"x", "1", "2", "3", "4", "5", "6", "7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SCOPED_TRACE labels any failure with the case text, since all cases share one EXPECT.
        EXPECT_EQ(Order(MergeKeyHistories(c.ours, c.onFile, c.here, c.elsewhere)), c.order);
    }
}

// A key in both histories takes the larger consumed count: a gets 900 from the file over our 10, b
// gets our 500 over the file's 20, and x, only on file, keeps its 7.
TEST(HistoryMerge, AKeyInBothPlacesKeepsTheHigherPosition)
{
    const Settings merged =
        MergeKeyHistories(History({{"a", 10}, {"b", 500}}), History({{"x", 7}, {"a", 900}, {"b", 20}}), {}, {{"x", 1}});
    ASSERT_EQ(Order(merged), (std::vector<std::string>{"x", "a", "b"}));
    EXPECT_EQ(merged.keys[0].consumed, 7u);
    EXPECT_EQ(merged.keys[1].consumed, 900u);
    EXPECT_EQ(merged.keys[2].consumed, 500u);
}

// Another program writes the file between this process's load and save (here by hand, as
// quillmark-cli would): its new current key survives the save; without such a write the save
// stores exactly what is in memory.
TEST(HistoryMerge, SaveKeepsWhatAnotherProgramChoseSinceTheLoad)
{
    // Reset at both ends so history notes left by another test cannot change this merge and none
    // are left for the next test.
    ResetHistoryNotes();
    qmtest::TempDir dir;
    const std::string ini = dir.file("quillmark.INI");
    // The file starts with two keys; the load below is the point after which outside writes are
    // recognised.
    ASSERT_TRUE(SaveSettings(History({{"/k/a.pad", 10}, {"/k/b.pad", 20}}), ini));
    Settings settings;
    LoadSettings(settings, ini);

    // No outside write yet, so this save must store exactly the loaded history.
    ASSERT_TRUE(SaveSettings(settings, ini));
    Settings saved;
    LoadSettings(saved, ini);
    EXPECT_EQ(Order(saved), (std::vector<std::string>{"/k/a.pad", "/k/b.pad"}));

    {
        // Writes the section directly with quoted paths, putting a new key first with position 0
        // and raising a to 30, while the in-memory settings still hold the old values.
        IniFile other(ini);
        other.writeString(kKeyHistorySection, "FName1", "\"/k/other.pad\"");
        other.writeString(kKeyHistorySection, "Index1", "0");
        other.writeString(kKeyHistorySection, "FName2", "\"/k/a.pad\"");
        other.writeString(kKeyHistorySection, "Index2", "30");
        other.writeString(kKeyHistorySection, "FName3", "\"/k/b.pad\"");
        other.writeString(kKeyHistorySection, "Index3", "20");
        ASSERT_TRUE(other.save());
    }
    // The save sees the outside write, adopts other.pad at the front and keeps a at 30, the higher
    // of its 30 and the 10 in memory.
    ASSERT_TRUE(SaveSettings(settings, ini));
    LoadSettings(saved, ini);
    EXPECT_EQ(Order(saved), (std::vector<std::string>{"/k/other.pad", "/k/a.pad", "/k/b.pad"}));
    EXPECT_EQ(saved.keys[1].consumed, 30u);
    // Saved again from the same memory: the adopted key keeps its place.
    ASSERT_TRUE(SaveSettings(settings, ini));
    LoadSettings(saved, ini);
    EXPECT_EQ(Order(saved), (std::vector<std::string>{"/k/other.pad", "/k/a.pad", "/k/b.pad"}));
    ResetHistoryNotes();
}

} // namespace
