// Settings files written by hand: a save must not move a pad position to another path or bring a
// shadowed entry back, or a key could be handed out again from its start.

#include "app/Settings.h"
#include "reliability/ReliabilitySupport.h"

#include <gtest/gtest.h>

namespace {

qm::Settings LoadSaveLoad(const std::string& path, const std::string& text, qm::Settings& first)
{
    qmtest::writeFile(path, text);
    qm::LoadSettings(first, path);
    EXPECT_TRUE(qm::SaveSettings(first, path));
    qm::Settings second;
    qm::LoadSettings(second, path);
    return second;
}

TEST(SettingsRoundTrip, HandWrittenKeyHistoriesKeepEveryPathWithItsPosition)
{
    const struct {
        const char* name;
        const char* history;
    } cases[] = {
        {"bare path holding a quote", "Index1=4096\r\nFName1=/keys/a\"b.key\r\n"},
        {"duplicate entry behind a gap", "Index2=4096\r\nFName2=\"/keys/a.key\"\r\nFName2=\"/keys/old.key\"\r\n"},
        {"path with a lone carriage return",
         "Index1=7\r\nFName1=\"/keys/x\r[y].key\"\r\nIndex2=4096\r\n"
         "FName2=\"/keys/a.key\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qmtest::TempDir dir;
        qm::Settings first;
        const qm::Settings second =
            LoadSaveLoad(dir.file("QUILLMARK.INI"), std::string("[Key-History]\r\n") + c.history, first);
        ASSERT_EQ(second.keyCount, first.keyCount);
        for (std::int32_t i = 0; i < first.keyCount; ++i) {
            EXPECT_EQ(second.keys[i].path, first.keys[i].path);
            EXPECT_EQ(second.keys[i].consumed, first.keys[i].consumed);
        }
    }
}

TEST(SettingsRoundTrip, OverlongValueCutBeforeABlankReadsTheSameAfterASave)
{
    qmtest::TempDir dir;
    qm::Settings first;
    // Cut to 31 characters the value ends in a blank.
    const qm::Settings second = LoadSaveLoad(
        dir.file("QUILLMARK.INI"), "[Quillmark]\r\nDecodePrefix=abcdefghijklmnopqrstuvwxyz1234 and more\r\n", first);
    EXPECT_EQ(first.DecodePrefix, "abcdefghijklmnopqrstuvwxyz1234");
    EXPECT_EQ(second.DecodePrefix, first.DecodePrefix);
}

} // namespace
