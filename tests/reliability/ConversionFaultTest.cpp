// ASCII-6-bit file conversions whose output cannot be written fail and leave their input as it was.

#include "armor/Ascii6File.h"
#include "armor/Ascii6Text.h"
#include "hooks/FaultInjection.h"
#include "reliability/ReliabilitySupport.h"

#include <gtest/gtest.h>

namespace {

using qmtest::Bytes;
using qmtest::readFile;

using Conversion = bool (*)(const std::string&, const std::string&, const qm::BlockProgress&);

struct ConversionCase {
    const char* name;
    Conversion convert;
    bool textInput;
};

class ConversionFault : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionFault, FailsAtEveryPointAndKeepsTheInput)
{
    qmtest::TempDir dir;
    // Larger than one conversion block, so failures can strike mid-stream and at the tail.
    const Bytes binary = qmtest::Pattern(300000, 5);
    const std::string text = qm::Ascii6EncodeBytes(binary);
    const Bytes input = GetParam().textInput ? Bytes(text.begin(), text.end()) : binary;
    const std::size_t fullOutput = GetParam().textInput ? binary.size() : text.size();
    const std::string in = dir.file("input");
    qmtest::writeFile(in, input);

    for (const std::int64_t budget :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{200000}, static_cast<std::int64_t>(fullOutput) - 1}) {
        SCOPED_TRACE(budget);
        bool ok = true;
        {
            const qm::ScopedWriteFault fault({.bytesBeforeFailure = budget, .pathContains = "output"});
            ok = GetParam().convert(in, dir.file("output"), {});
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(readFile(in), input);
    }
    EXPECT_FALSE(GetParam().convert(in, "/dev/full", {}));
    EXPECT_FALSE(GetParam().convert(in, dir.file("gone/output"), {}));
    EXPECT_EQ(readFile(in), input);
    // Unhindered, the same call succeeds: the failures above came from the writes alone.
    EXPECT_TRUE(GetParam().convert(in, dir.file("output"), {}));
    EXPECT_EQ(readFile(dir.file("output")).size(), fullOutput);
}

INSTANTIATE_TEST_SUITE_P(Directions, ConversionFault,
                         testing::Values(ConversionCase{"Encode", qm::Ascii6EncodeFile, false},
                                         ConversionCase{"Decode", qm::Ascii6DecodeFile, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
