/*
 * Tests how key source entries are read and written. CutAnnotation removes a trailing size
 * annotation in parentheses. ParseKeySource turns file:, rnd: and sys: entries into a KeySource
 * with a kind, path, seed and count. FormatRandomSource writes an rnd entry with its annotation.
 * ProjectedKeySize sums the annotated sizes of a list. One case formats an entry, cuts it and
 * parses it back to show the three agree.
 */
#include "keygen/KeySource.h"

#include <gtest/gtest.h>

namespace {

using qm::KeySource;

// Only the last parenthesis preceded by a blank is cut, so parentheses inside a path survive.
TEST(KeySource, CutsAtTheLastBlankParenthesis)
{
    const struct {
        const char* entry;
        const char* cut;
    } cases[] = {
        {"file: /keys/a.bin (1500)", "file: /keys/a.bin"},
        {"file: /keys/my (copy) key (12)", "file: /keys/my (copy) key"},
        {"rnd: 4711 100 (100)", "rnd: 4711 100"},
        {"file: /keys/no annotation", "file: /keys/no annotation"},
        {"file: /keys/a(b) (3)", "file: /keys/a(b)"},
    };
    // An entry without a blank-preceded parenthesis comes back unchanged, and "a(b)" keeps its
    // parenthesis because no blank precedes it.
    for (const auto& c : cases)
        EXPECT_EQ(qm::CutAnnotation(c.entry), c.cut) << c.entry;
}

TEST(KeySource, ParsesFileAndRandomEntries)
{
    const struct {
        const char* entry;
        KeySource::Kind kind;
        const char* path;
        std::uint32_t seed;
        // A signed 32-bit count, so the large counts below show how overflow reads.
        std::int32_t count;
    } cases[] = {
        {"file: /keys/my (copy) key", KeySource::Kind::File, "/keys/my (copy) key", 0, 0},
        {"rnd: 4711 100", KeySource::Kind::Random, "", 4711, 100},
        {"rnd: 4294967295 0", KeySource::Kind::Random, "", 4294967295u, 0},
        {"rnd:   7   9", KeySource::Kind::Random, "", 7, 9},
        // Counts above 2^31 - 1 read as negative and contribute nothing; beyond 32 bits they stay at the top.
        {"rnd: 1 3000000000", KeySource::Kind::Random, "", 1, static_cast<std::int32_t>(3000000000u)},
        {"rnd: 1 99999999999", KeySource::Kind::Random, "", 1, -1},
        // Only the first character decides the kind.
        {"File: /keys/a", KeySource::Kind::File, "/keys/a", 0, 0},
        {"file:", KeySource::Kind::File, "", 0, 0},
        // System random: only the full prefix "sys: " makes one; other entries keep their old reading.
        {"sys: 1048576", KeySource::Kind::System, "", 0, 1048576},
        {"sys:   0", KeySource::Kind::System, "", 0, 0},
        {"file: sys: 5", KeySource::Kind::File, "sys: 5", 0, 0},
    };
    for (const auto& c : cases) {
        const auto source = qm::ParseKeySource(c.entry);
        // ASSERT ends the test at the first entry that fails to parse, before the empty result is
        // dereferenced.
        ASSERT_TRUE(source) << c.entry;
        EXPECT_EQ(source->kind, c.kind) << c.entry;
        EXPECT_EQ(source->path, c.path) << c.entry;
        EXPECT_EQ(source->seed, c.seed) << c.entry;
        EXPECT_EQ(source->count, c.count) << c.entry;
    }
}

TEST(KeySource, RefusesRunsWithoutSeedAndCount)
{
    // Refused entries: no seed or count, a non-numeric or negative seed, a lone kind letter, and
    // sys: without a numeric count.
    for (const char* entry : {"rnd: ", "rnd: 12", "rnd: abc 5", "r", "rnd: -1 5", "sys: ", "sys: many"})
        EXPECT_FALSE(qm::ParseKeySource(entry)) << entry;
}

TEST(KeySource, FormatsRunsAsTheListShowsThem)
{
    EXPECT_EQ(qm::FormatRandomSource(4711, 1048576), "rnd: 4711 1048576 (1048576)");
    EXPECT_EQ(qm::FormatRandomSource(4294967295u, 0), "rnd: 4294967295 0 (0)");
    // The formatted entry parses back to the same seed and count once its annotation is cut.
    const auto parsed = qm::ParseKeySource(qm::CutAnnotation(qm::FormatRandomSource(99, 5)));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->seed, 99u);
    EXPECT_EQ(parsed->count, 5);
}

TEST(KeySource, ProjectedSizeSumsTheAnnotations)
{
    EXPECT_EQ(qm::ProjectedKeySize({"file: /k/a (1500)", "rnd: 1 1048576 (1048576)"}), 1500 + 1048576);
    // Entries without a parenthesis or with a non-numeric annotation add nothing, so only the 7
    // counts.
    EXPECT_EQ(qm::ProjectedKeySize({"file: /k/my (copy) (7)", "no parenthesis", "file: /k/x (abc)"}), 7);
    EXPECT_EQ(qm::ProjectedKeySize({"rnd: 1 3000000000 (3000000000)", "rnd: 1 3000000000 (3000000000)"}),
              6000000000); // no 32-bit wrap
    // An empty list gives 0.
    EXPECT_EQ(qm::ProjectedKeySize({}), 0);
}

} // namespace
