// Every text has its two wordings: a text id without German would show nothing in the desktop,
// one without English nothing on the command line.

#include "texts/Texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace qm;

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(Texts, EveryIdHasGermanAndEnglishWordingForTheSameArguments)
{
    const std::vector<Str> ids = AllTexts();
    ASSERT_GT(ids.size(), 150u);
    std::set<Str> seen;
    for (const Str id : ids) {
        SCOPED_TRACE(static_cast<int>(id));
        EXPECT_TRUE(seen.insert(id).second) << "listed twice";
        const char* german = GermanText(id);
        const char* english = EnglishText(id);
        ASSERT_NE(german, nullptr);
        ASSERT_NE(english, nullptr);
        EXPECT_STRNE(german, "");
        EXPECT_STRNE(english, "");
        // Both are given the same arguments: the English may leave one out (the command line names
        // the file in front of the line), never ask for one more.
        for (const char* placeholder : {"%s", "%lld"})
            EXPECT_LE(Count(english, placeholder), Count(german, placeholder)) << german << " | " << english;
    }
}

// The ids the ports send most: a sample that must be in the table (an id missing from it would
// not be listed above at all).
TEST(Texts, TheBatchesTextsAreThere)
{
    for (const Str id : {Str::ContinueAfterError, Str::NotRegularFile, Str::AuthMismatch, Str::PadNotErased,
                         Str::SourceIsLink, Str::SourceHardLinked, Str::WorkBrokeOff, Str::TestFailedForFile,
                         Str::KeyShortage, Str::NoKeyYet, Str::SummaryStoppedPad})
        EXPECT_NE(EnglishText(id), nullptr) << static_cast<int>(id);
    EXPECT_STREQ(EnglishText(Str::TestPassed), "Test passed.");
    EXPECT_STREQ(GermanText(Str::TestPassed), "Test war erfolgreich.");
}

} // namespace
