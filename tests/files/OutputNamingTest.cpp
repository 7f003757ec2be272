/*
 * Tests the naming helpers in OutputNaming. MakeDecodedName strips the suffix, ignoring the case
 * of A-Z, and puts the prefix before the name after the last '/' or '\' or the drive colon.
 * StripSuffix removes a suffix only when the name ends in it, and AppendSuffix adds one. Both name
 * builders return no name when the result would pass 259 characters. MakeSuffixMask and
 * MakeSuffixFilter build the texts for file dialogs.
 */
#include "files/OutputNaming.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DecodedCase {
    std::string input;
    std::string prefix;
    std::string suffix;
    std::string output;
};

class DecodedName : public testing::TestWithParam<DecodedCase> {};

TEST_P(DecodedName, StripsTheSuffixAndPrefixesTheBaseName)
{
    const DecodedCase& c = GetParam();
    EXPECT_EQ(qm::MakeDecodedName(c.input, c.prefix, c.suffix), c.output);
}

// Examples show the prefix going after the drive colon ("C:~file"), that only one suffix is
// stripped ("a.qmk.qmk"), that an empty suffix leaves the name whole, and that a suffix need not
// start with a dot.
INSTANTIATE_TEST_SUITE_P(
    Examples, DecodedName,
    testing::Values(
        DecodedCase{R"(C:\docs\letter.txt.qmk)", "~", ".qmk", R"(C:\docs\~letter.txt)"},
        DecodedCase{R"(C:\docs\LETTER.TXT.QMK)", "~", ".qmk", R"(C:\docs\~LETTER.TXT)"},
        DecodedCase{R"(C:\docs\letter.txt)", "~", ".qmk", R"(C:\docs\~letter.txt)"},
        DecodedCase{R"(C:\my.dir\notes)", "~", ".asc", R"(C:\my.dir\~notes)"},
        DecodedCase{R"(D:\a.tar.asc)", "~", ".asc", R"(D:\~a.tar)"},
        DecodedCase{"/home/u/letter.txt.qmk", "~", ".qmk", "/home/u/~letter.txt"},
        DecodedCase{"/home/my.dir/notes", "~", ".asc", "/home/my.dir/~notes"},
        DecodedCase{R"(C:\mixed/dir\file.asc)", "~", ".asc", R"(C:\mixed/dir\~file)"},
        DecodedCase{R"(C:/docs\x.asc)", "~", ".asc", R"(C:/docs\~x)"},
        DecodedCase{"C:file.qmk", "~", ".qmk", "C:~file"}, DecodedCase{"letter.txt.qmk", "~", ".qmk", "~letter.txt"},
        DecodedCase{"a.qmk.qmk", "~", ".qmk", "~a.qmk"}, DecodedCase{"/d/letter.txt.qmk", "", ".qmk", "/d/letter.txt"},
        DecodedCase{"/d/letter.txt.qmk", "~", "", "/d/~letter.txt.qmk"},
        DecodedCase{"/d/notes-asc", "dec_", "asc", "/d/dec_notes-"}, DecodedCase{"/d/x.Qmk", "~", ".qmK", "/d/~x"},
        // only A-Z fold; other bytes compare as they are
        DecodedCase{"/d/x.\xC4", "~", ".\xE4", "/d/~x.\xC4"}));

TEST(StripSuffix, KeepsNamesThatDoNotEndInIt)
{
    EXPECT_EQ(qm::StripSuffix("a", ".qmk"), "a");
    EXPECT_EQ(qm::StripSuffix("qmk", ".qmk"), "qmk");
    EXPECT_EQ(qm::StripSuffix("x.qmk", ""), "x.qmk");
    // The whole name may equal the suffix, leaving an empty result.
    EXPECT_EQ(qm::StripSuffix(".QMK", ".qmk"), "");
    EXPECT_EQ(qm::StripSuffix("x.qmk.bak", ".qmk"), "x.qmk.bak");
}

TEST(OutputNames, RefuseWhatPassesThePathLimit)
{
    const std::string dir = "/" + std::string(250, 'd') + "/";
    // 1 + 250 + 1 + 2 = 254 characters; adding 4 gives 258 and 5 gives 259, both accepted, while
    // adding 6 gives 260, which is refused.
    const std::string name = dir + "ab"; // 254 characters
    EXPECT_EQ(qm::AppendSuffix(name, ".qmk"), name + ".qmk");
    EXPECT_EQ(qm::AppendSuffix(name, ".qmk1")->size(), 259u);
    EXPECT_FALSE(qm::AppendSuffix(name, ".qmk12"));
    EXPECT_EQ(qm::AppendSuffix("x", ""), "x");

    // Stripping ".asc" leaves 254 characters; five prefix characters make 259 and six make 260,
    // which is refused.
    EXPECT_EQ(qm::MakeDecodedName(name + ".asc", std::string(5, '~'), ".asc")->size(), 259u);
    EXPECT_FALSE(qm::MakeDecodedName(name + ".asc", std::string(6, '~'), ".asc"));
    // 300 characters with no ".asc" stay whole, and the prefix makes 301, which is refused.
    EXPECT_FALSE(qm::MakeDecodedName(std::string(300, 'n'), "~", ".asc"));
}

TEST(SuffixTexts, MaskAndFilter)
{
    EXPECT_EQ(qm::MakeSuffixMask(".asc"), "*.asc");
    // An empty suffix gives the mask "*".
    EXPECT_EQ(qm::MakeSuffixMask(""), "*");
    // The filter takes the form "description (mask)|mask|", and other bytes in the description
    // pass through unchanged.
    EXPECT_EQ(qm::MakeSuffixFilter("ASCII 6-Bit Dateien", ".asc"), "ASCII 6-Bit Dateien (*.asc)|*.asc|");
    EXPECT_EQ(qm::MakeSuffixFilter("Verschl\xFCsselte Dateien", ".qmk"), "Verschl\xFCsselte Dateien (*.qmk)|*.qmk|");
}

} // namespace
