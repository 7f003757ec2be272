/*
 * Tests SortGivenFiles, which splits paths into cipher, ascii6 and plain groups by the settings'
 * suffixes. Case is ignored, the cipher suffix is tested first, and input order is kept within
 * each group.
 */
#include "files/GivenFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

qm::BatchSettings Suffixes(std::string cipher, std::string ascii6)
{
    qm::BatchSettings settings;
    settings.CipherSuffix = std::move(cipher);
    settings.AsciiSuffix = std::move(ascii6);
    return settings;
}

TEST(GivenFiles, SortsBySuffixKeepingTheOrderWithinEachGroup)
{
    // "/d/qmk" lacks the dot and ends up plain; "/d/.asc" matches as a whole name; "x.asc.txt"
    // ends in ".txt" and is plain.
    const qm::GivenFiles sorted =
        qm::SortGivenFiles({"/d/b.qmk", "/d/notes.txt", "/d/A.ASC", "/d/a.QMK", "/d/qmk", "/d/x.asc.txt", "/d/.asc"},
                           Suffixes(".qmk", ".asc"));
    EXPECT_EQ(sorted.cipher, (Paths{"/d/b.qmk", "/d/a.QMK"}));
    EXPECT_EQ(sorted.ascii6, (Paths{"/d/A.ASC", "/d/.asc"}));
    EXPECT_EQ(sorted.plain, (Paths{"/d/notes.txt", "/d/qmk", "/d/x.asc.txt"}));
}

TEST(GivenFiles, FollowsTheSettingsSuffixes)
{
    // Changed suffixes: the defaults mean nothing any more; an empty suffix matches no file.
    const qm::GivenFiles changed = qm::SortGivenFiles({"/d/a.qmk", "/d/a.vx", "/d/a.txt"}, Suffixes(".vx", ""));
    EXPECT_EQ(changed.cipher, (Paths{"/d/a.vx"}));
    EXPECT_TRUE(changed.ascii6.empty());
    EXPECT_EQ(changed.plain, (Paths{"/d/a.qmk", "/d/a.txt"}));

    // One suffix inside the other: the cipher suffix is tested first.
    const qm::GivenFiles nested = qm::SortGivenFiles({"/d/a.x.qmk", "/d/a.qmk"}, Suffixes(".x.qmk", ".qmk"));
    EXPECT_EQ(nested.cipher, (Paths{"/d/a.x.qmk"}));
    EXPECT_EQ(nested.ascii6, (Paths{"/d/a.qmk"}));
}

} // namespace
