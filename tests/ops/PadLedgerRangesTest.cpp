// Where encryptions start once the record holds ranges in both directions and a half of the pad,
// and the record's text with them: a stretch that meets any recorded byte is never handed out,
// a half is never left, and a record that lost its end is never taken for a whole one.

#include "ops/PadLedger.h"
#include "ops/PadRecord.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr RangeUse E = RangeUse::Encrypted;
constexpr RangeUse D = RangeUse::Decrypted;

// Builds a record entry for one key. The defaults are the whole pad, middle 0 and position 0, so a
// case names only what it changes.
PadRecordEntry Entry(std::vector<PadRange> ranges, PadHalf half = PadHalf::Whole, std::uint64_t middle = 0,
                     std::uint64_t position = 0)
{
    PadRecordEntry entry;
    entry.ranges = std::move(ranges);
    entry.half = half;
    entry.middle = middle;
    entry.position = position;
    return entry;
}

TEST(FreeStretch, TakesTheFirstStretchThatMeetsNoRecordedByteInsideTheHalf)
{
    // `floor` is a lowest allowed start and `size` is the key's length. `needed` is the data
    // length and `length` is the stretch the reservation reads, which is larger for files that
    // read whole windows. `start` is the expected answer, with nullopt meaning no stretch can be
    // handed out.
    struct Case {
        const char* name;
        PadRecordEntry entry;
        std::uint64_t floor;
        std::uint64_t size;
        std::uint64_t needed;
        std::uint64_t length;
        std::optional<std::uint64_t> start;
    };
    // Both half helpers put the middle at 500 of the 1000-byte keys used below. The first half
    // covers 0–499 and the second covers 500 up to the key's end.
    const auto first = [](std::vector<PadRange> ranges) { return Entry(std::move(ranges), PadHalf::First, 500); };
    const auto second = [](std::vector<PadRange> ranges) { return Entry(std::move(ranges), PadHalf::Second, 500); };
    // Worked cases. The 100–150 gap fits 50 bytes but is skipped, so the answer is 200, after the
    // highest range. At 950 used, 50 bytes end exactly at 1000 and fit, while 51 do not. An
    // 8192-byte window from 0 would cover 500–600, so the search moves to 600. In the first half,
    // 400 + 100 ends at the middle 500 and is allowed, while 401 + 100 crosses it.
    const Case cases[] = {
        {"nothing recorded", Entry({}), 0, 1000, 50, 50, 0},
        {"the floor", Entry({}), 100, 1000, 50, 50, 100},
        {"the recorded position", Entry({}, PadHalf::Whole, 0, 300), 100, 1000, 50, 50, 300},
        // A gap below a recorded range may hold a message not read yet: never filled.
        {"a gap that would fit", Entry({{0, 100, E}, {150, 200, D}}), 0, 1000, 50, 50, 200},
        {"a gap below a message read", Entry({{200, 224, D}}), 0, 1000, 15, 15, 224},
        {"ranges out of order", Entry({{150, 200, D}, {0, 100, E}}), 0, 1000, 51, 51, 200},
        {"ranges end to end", Entry({{20, 30, D}, {10, 20, E}, {0, 10, D}}), 0, 1000, 1, 1, 30},
        {"a floor inside a decryption", Entry({{0, 100, D}}), 5, 1000, 1, 1, 100},
        {"the whole rest of the key", Entry({{0, 950, E}}), 0, 1000, 50, 50, 950},
        {"one byte more than the rest", Entry({{0, 950, D}}), 0, 1000, 51, 51, std::nullopt},
        // A file's reservation reads whole windows past its data: the windows, not only the data,
        // must miss what was recorded. Past the key's end the engine stops by itself.
        {"windows that would reach a range", Entry({{500, 600, D}}), 0, 1000, 10, 8192, 600},
        {"windows past the key's end", Entry({}), 0, 1000, 10, 8192, 0},

        {"first half from the start", first({}), 0, 1000, 100, 100, 0},
        {"first half up to the middle", first({{0, 400, E}}), 0, 1000, 100, 100, 400},
        {"first half one byte past the middle", first({{0, 401, E}}), 0, 1000, 100, 100, std::nullopt},
        {"first half with a floor in the other half", first({}), 700, 1000, 10, 10, std::nullopt},
        {"first half whose windows reach the other half", first({}), 0, 1000, 10, 8192, std::nullopt},
        {"first half ignores the other side's messages read", first({{500, 900, D}}), 0, 1000, 100, 100, 0},
        {"second half starts at the middle", second({}), 0, 1000, 100, 100, 500},
        {"second half after a decryption there", second({{500, 600, D}}), 0, 1000, 100, 100, 600},
        {"second half up to the key's end", second({{500, 900, E}}), 0, 1000, 100, 100, 900},
        {"second half one byte past the end", second({{500, 900, E}}), 0, 1000, 101, 101, std::nullopt},
        {"second half windows past the key's end", second({}), 0, 1000, 10, 8192, 500},
        // The middle stays where it was chosen when the key is extended later.
        {"first half of a grown key", first({{0, 450, E}}), 0, 4000, 100, 100, std::nullopt},
        {"second half of a grown key", second({{500, 1000, E}}), 0, 4000, 100, 100, 1000},
    };
    // Every case is checked for the exact start, and then against the rule itself, so an answer
    // that matches the table by luck still has to keep off each range.
    for (const Case& c : cases) {
        const std::optional<std::uint64_t> start = FreeStretch(c.entry, c.floor, c.size, c.needed, c.length);
        EXPECT_EQ(start, c.start) << c.name;
        if (!start)
            continue;
        // Whatever the search did, the answer must keep off every recorded byte.
        for (const PadRange& range : c.entry.ranges)
            EXPECT_FALSE(range.start < *start + c.length && *start < range.end)
                << c.name << ": " << *start << " meets " << range.start << "-" << range.end;
    }
}

TEST(NextEncryptionStart, ShowsWhereTheNextEncryptionLooksFirstAndNeverLeavesTheHalf)
{
    struct Case {
        const char* name;
        PadRecordEntry entry;
        std::uint64_t floor;
        std::uint64_t expected;
    };
    // Cases for a key of size 1000. A used key or half reports its end (1000 or the middle 500)
    // rather than "none". A first half ignores reads in the second, and a second half starts at
    // its middle 500 even though 0–300 was read.
    const Case cases[] = {
        {"nothing recorded", Entry({}), 0, 0},
        {"behind a message read past a gap", Entry({{200, 224, D}}), 0, 224},
        {"the recorded position", Entry({}, PadHalf::Whole, 0, 300), 0, 300},
        {"a floor above the position", Entry({}, PadHalf::Whole, 0, 300), 400, 400},
        {"after ranges of both kinds", Entry({{100, 250, D}, {0, 100, E}}), 0, 250},
        {"a used key shows its end", Entry({{0, 1000, E}}), 0, 1000},
        {"a used first half shows the middle", Entry({{0, 500, E}}, PadHalf::First, 500), 0, 500},
        {"first half untouched by reading the second", Entry({{500, 700, D}}, PadHalf::First, 500), 0, 0},
        {"second half from the middle", Entry({{0, 300, D}}, PadHalf::Second, 500), 0, 500},
        {"second half after a decryption at the middle", Entry({{500, 520, D}}, PadHalf::Second, 500), 0, 520},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextEncryptionStart(c.entry, c.floor, 1000), c.expected) << c.name;
}

// Version 3 header, the one written. Versions 2 and 1 below are only read, and version 1 has no
// half or ranges fields.
const std::string kHeaderLine =
    "# Quillmark key positions 3: device inode birth position half ranges path. Never lower a position.\n";
const std::string kVersion2Header =
    "# Quillmark key positions 2: device inode birth position half ranges path. Never lower a position.\n";
constexpr char kVersion1Header[] =
    "# Quillmark key positions: device inode birth position path. Never lower a position.\n";

TEST(PadRecordText, RangesAndHalvesRoundTrip)
{
    PadRecord record;
    // Each entry is filled in place through the reference that `entry` returns, so the record's
    // text includes whatever is set afterwards.
    PadRecordEntry& whole = record.entry({1, 2, 3, 4, true}, "/keys/a b.pad");
    whole.position = 8300;
    whole.ranges = {{0, 8192, E}, {8192, 8300, D}};
    PadRecordEntry& firstHalf = record.entry({5, 6, 0, 0, false}, "/keys/x.pad");
    firstHalf.half = PadHalf::First;
    firstHalf.middle = 131072;
    PadRecordEntry& secondHalf = record.entry({7, 8, 0, 0, false}, "/keys/y.pad");
    secondHalf.half = PadHalf::Second;
    secondHalf.middle = 500;
    // The ranges are deliberately not in ascending order. The comparison below is index by index,
    // so the text must keep the order they were given in.
    secondHalf.ranges = {{500, 600, E}, {0, 40, D}};

    // Identity, position, half, middle, path and every range must survive text and parse. The
    // final check requires the text to be reproduced byte for byte as well.
    const std::optional<PadRecord> back = PadRecord::parse(record.text());
    ASSERT_TRUE(back) << record.text();
    ASSERT_EQ(back->entries().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const PadRecordEntry& want = record.entries()[i];
        const PadRecordEntry& got = back->entries()[i];
        EXPECT_EQ(got.half, want.half) << i;
        EXPECT_EQ(got.middle, want.middle) << i;
        EXPECT_EQ(got.position, want.position) << i;
        EXPECT_EQ(got.path, want.path) << i;
        ASSERT_EQ(got.ranges.size(), want.ranges.size()) << i;
        for (std::size_t r = 0; r < want.ranges.size(); ++r) {
            EXPECT_EQ(got.ranges[r].start, want.ranges[r].start) << i;
            EXPECT_EQ(got.ranges[r].end, want.ranges[r].end) << i;
            EXPECT_EQ(got.ranges[r].use, want.ranges[r].use) << i;
        }
    }
    EXPECT_EQ(back->text(), record.text());
}

// A record written by an earlier run is read back as it stands on the disk.
TEST(PadRecordText, WrittenRecordIsRead)
{
    const std::optional<PadRecord> record =
        PadRecord::parse(kHeaderLine + "1 2 - 8300 second:500 e500-600,d0-40 /keys/with space.pad\n# end 1\n");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->entries().size(), 1u);
    const PadRecordEntry& entry = record->entries()[0];
    EXPECT_EQ(entry.half, PadHalf::Second);
    EXPECT_EQ(entry.middle, 500u);
    EXPECT_EQ(entry.path, "/keys/with space.pad");
    ASSERT_EQ(entry.ranges.size(), 2u);
    EXPECT_EQ(entry.ranges[1].use, D);
    EXPECT_EQ(entry.ranges[1].end, 40u);

    EXPECT_TRUE(PadRecord::parse(kHeaderLine + "# end 0\n")) << "a record of no keys";
    // Version 1 records have no closing count line, so a record cut after a whole line cannot be
    // detected for them.
    EXPECT_TRUE(PadRecord::parse(std::string(kVersion1Header) + "1 2 - 3 /p\n"))
        << "a record from before ranges had no closing line";
}

TEST(PadRecordText, EveryVersionIsReadAndTheCurrentOneWritten)
{
    const std::optional<PadRecord> v2 = PadRecord::parse(kVersion2Header + "1 2 - 9 first:500 e0-7,d7-9 /p\n# end 1\n");
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->entries()[0].ranges.size(), 2u);
    // Version 3 adds a 16-hex-digit digest after an encryption range and the 'c' letter for an
    // erased range. Reading and writing reproduces this line exactly.
    const std::string v3 = kHeaderLine + "1 2 - 9 first:500 e0-7:00000000000000ff,c7-9 /p\n# end 1\n";
    const std::optional<PadRecord> read = PadRecord::parse(v3);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries()[0].ranges[0].digest, std::optional<std::uint64_t>(0xFF));
    EXPECT_EQ(read->entries()[0].ranges[1].use, RangeUse::Erased);
    EXPECT_EQ(read->text(), v3);
    // A version 2 record is written back with the version 3 header, so reading an old record
    // upgrades it on the next save.
    EXPECT_EQ(v2->text().substr(0, kHeaderLine.size()), kHeaderLine);
}

TEST(PadRecordText, DamagedRecordIsRefused)
{
    // A valid whole-key entry. Each case below damages either it or the lines around it.
    const std::string line = "1 2 - 7 whole e0-7 /p\n";
    struct Case {
        const char* name;
        std::string text;
    };
    // The closing line must count exactly the entries before it and must end the text. Halves must
    // match their middles. Ranges must be non-empty, ascending and of a known use. Digests must be
    // 16 digits and appear only on encryptions, and version 2 may not have them. The header must
    // match exactly: "# quillmark" replaces the first 11 characters, "# Quillmark", with a single
    // character changed.
    const Case cases[] = {
        {"emptied", ""},
        {"cut after the first line", kHeaderLine},
        {"cut after a whole entry", kHeaderLine + line},
        {"cut inside the closing line", kHeaderLine + line + "# end 1"},
        {"cut inside the closing line's number", kHeaderLine + line + line + "# end "},
        {"closing line counting more entries", kHeaderLine + line + "# end 2\n"},
        {"closing line counting fewer entries", kHeaderLine + line + line + "# end 1\n"},
        {"an entry after the closing line", kHeaderLine + "# end 0\n" + line},
        {"no half", kHeaderLine + "1 2 - 7 e0-7 /p\n# end 1\n"},
        {"no ranges", kHeaderLine + "1 2 - 7 whole /p\n# end 1\n"},
        {"a half without its middle", kHeaderLine + "1 2 - 7 first e0-7 /p\n# end 1\n"},
        {"the whole key with a middle", kHeaderLine + "1 2 - 7 whole:5 e0-7 /p\n# end 1\n"},
        {"an unknown half", kHeaderLine + "1 2 - 7 third:5 e0-7 /p\n# end 1\n"},
        {"an empty range", kHeaderLine + "1 2 - 7 whole e5-5 /p\n# end 1\n"},
        {"a range ending before it starts", kHeaderLine + "1 2 - 7 whole e9-5 /p\n# end 1\n"},
        {"a range of unknown use", kHeaderLine + "1 2 - 7 whole x0-5 /p\n# end 1\n"},
        {"a range without its end", kHeaderLine + "1 2 - 7 whole e0- /p\n# end 1\n"},
        {"a negative range", kHeaderLine + "1 2 - 7 whole e-1-5 /p\n# end 1\n"},
        // Damage that once made the record pass for the last release's, dropping every range.
        {"one character of the header changed", "# quillmark" + kHeaderLine.substr(11) + line + "# end 1\n"},
        {"the header line deleted", line + "# end 1\n"},
        {"a single line break", "\n"},
        {"a blank line", kHeaderLine + "\n" + line + "# end 1\n"},
        {"a comment line", kHeaderLine + "# note\n" + line + "# end 1\n"},
        {"a trailing comma", kHeaderLine + "1 2 - 7 whole e0-7, /p\n# end 1\n"},
        {"a digest on a decryption", kHeaderLine + "1 2 - 7 whole d0-7:0123456789abcdef /p\n# end 1\n"},
        {"a short digest", kHeaderLine + "1 2 - 7 whole e0-7:0123 /p\n# end 1\n"},
        {"an erased range in version 2", kVersion2Header + "1 2 - 7 whole c0-7 /p\n# end 1\n"},
        {"a digest in version 2", kVersion2Header + "1 2 - 7 whole e0-7:0123456789abcdef /p\n# end 1\n"},
    };
    // Every case must be refused. A parse that drops unknown parts would instead return a record
    // with fewer ranges.
    for (const Case& c : cases)
        EXPECT_FALSE(PadRecord::parse(c.text)) << c.name;
}

} // namespace
