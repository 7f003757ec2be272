// File encryption when its output or its pad cannot be written: the run fails, the input stays,
// and no pad byte that was read is ever handed out again.

#include "engine/Encrypt.h"
#include "files/CryptFileArmored.h"
#include "hooks/FaultInjection.h"
#include "reliability/ReliabilitySupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using qmtest::Bytes;
using qmtest::readFile;
using qmtest::writeFile;

constexpr std::string_view kPassword =
    "Pr\xFC"
    "fwort";
constexpr std::uint32_t kStart = 1000;
constexpr std::size_t kPadSize = 128 * 1024; // room for a failed run and its retry without wrapping
constexpr std::size_t kInputSize = 20000;    // three blocks, the last one short

// Every pad byte that changed was spent (0xFF) and lies in the range that key.consumed now marks
// as used, so the next encryption, which starts at consumed, cannot reuse it.
void ExpectPadNeverReused(const Bytes& before, const Bytes& after, std::uint32_t start, std::uint32_t consumed)
{
    ASSERT_EQ(after.size(), before.size());
    ASSERT_GE(consumed, start);
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (after[i] == before[i])
            continue;
        ASSERT_EQ(after[i], 0xFF) << "pad byte " << i << " changed to something other than spent";
        ASSERT_GE(i, start) << "pad byte " << i << " before the start was spent";
        ASSERT_LT(i, consumed) << "pad byte " << i << " was read but is not recorded as used";
    }
}

struct Fixture {
    qmtest::TempDir dir;
    Bytes pad = qmtest::Pattern(kPadSize, 3);
    Bytes plain = qmtest::Pattern(kInputSize, 7);
    qm::KeyRecord key;
    std::string input = dir.file("plain.bin");
    std::string output = dir.file("plain.bin.qm");

    Fixture()
    {
        key = qmtest::WriteKeyFile(dir.file("pad.key"), pad, kStart);
        writeFile(input, plain);
    }
};

struct OutputFault {
    const char* name;
    std::int64_t budget; // output bytes stored before writes fail
};

class EncryptOutputFault : public testing::TestWithParam<OutputFault> {};

TEST_P(EncryptOutputFault, FailsKeepsTheInputAndRecordsEveryPadByteRead)
{
    Fixture f;
    bool ok = true;
    {
        const qm::ScopedWriteFault fault({.bytesBeforeFailure = GetParam().budget, .pathContains = ".qm"});
        ok = qm::EncryptFile(qm::Direction::Encrypt, true, kPassword, qm::kBuiltInParameters, f.input, f.output, f.key);
        EXPECT_GT(qm::WriteFaultHits(), 0);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(f.input), f.plain);
    ExpectPadNeverReused(f.pad, readFile(f.key.path), kStart, f.key.consumed);

    // The next run starts where the failed one stopped and succeeds.
    const std::uint32_t resumed = f.key.consumed;
    const Bytes padBefore = readFile(f.key.path);
    ASSERT_TRUE(
        qm::EncryptFile(qm::Direction::Encrypt, true, kPassword, qm::kBuiltInParameters, f.input, f.output, f.key));
    ExpectPadNeverReused(padBefore, readFile(f.key.path), resumed, f.key.consumed);
}

INSTANTIATE_TEST_SUITE_P(Budgets, EncryptOutputFault,
                         testing::Values(OutputFault{"NothingWritten", 0}, OutputFault{"InsideTheHeader", 2},
                                         OutputFault{"AfterTheHeader", 4}, OutputFault{"InsideTheFirstBlock", 5000},
                                         OutputFault{"AtABlockLimit", 4 + 8192},
                                         OutputFault{"OneByteShort", kInputSize + 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncryptFault, PadThatCannotBeMarkedFailsWithoutReuse)
{
    Fixture f;
    bool ok = true;
    {
        const qm::ScopedWriteFault fault({.bytesBeforeFailure = 9000, .pathContains = "pad.key"});
        ok = qm::EncryptFile(qm::Direction::Encrypt, true, kPassword, qm::kBuiltInParameters, f.input, f.output, f.key);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(f.input), f.plain);
    ExpectPadNeverReused(f.pad, readFile(f.key.path), kStart, f.key.consumed);
    EXPECT_GE(f.key.consumed, kStart + 9000);
}

// A device at the output's name is no earlier output: it is neither written through nor replaced,
// and no pad is read for the refused run.
TEST(EncryptFault, DeviceAtTheOutputNameIsRefusedBeforeThePad)
{
    Fixture f;
    EXPECT_FALSE(
        qm::EncryptFile(qm::Direction::Encrypt, true, kPassword, qm::kBuiltInParameters, f.input, "/dev/full", f.key));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    EXPECT_EQ(readFile(f.input), f.plain);
    EXPECT_EQ(f.key.consumed, kStart);
}

TEST(EncryptFault, MissingOutputFolderTouchesNoPad)
{
    Fixture f;
    EXPECT_FALSE(qm::EncryptFile(qm::Direction::Encrypt, true, kPassword, qm::kBuiltInParameters, f.input,
                                 f.dir.file("gone/out.qm"), f.key));
    EXPECT_EQ(f.key.consumed, kStart);
    EXPECT_EQ(readFile(f.key.path), f.pad);
}

TEST(EncryptFault, DecryptionThatCannotWriteKeepsTheCipherFile)
{
    Fixture f;
    ASSERT_TRUE(
        qm::EncryptFile(qm::Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, f.input, f.output, f.key));
    const Bytes cipher = readFile(f.output);
    bool ok = true;
    {
        const qm::ScopedWriteFault fault({.bytesBeforeFailure = 100, .pathContains = "restored"});
        ok = qm::EncryptFile(qm::Direction::Decrypt, false, kPassword, qm::kBuiltInParameters, f.output,
                             f.dir.file("restored.bin"), f.key);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(f.output), cipher);
    EXPECT_EQ(readFile(f.key.path), f.pad);
}

// The armored path fails at either of its two writes and always removes its temporary file.
TEST(EncryptFault, ArmoredEncryptionFailsAtEitherStepAndLeavesNoTemporaryFile)
{
    for (const char* target : {"~qmka", "out.txt"}) {
        SCOPED_TRACE(target);
        Fixture f;
        const std::string armored = f.dir.file("out.txt");
        bool ok = true;
        {
            const qm::ScopedWriteFault fault({.bytesBeforeFailure = 6000, .pathContains = target});
            ok = qm::CryptFileArmored(qm::Direction::Encrypt, true, kPassword, qm::kBuiltInParameters, f.input, armored,
                                      f.key);
            EXPECT_GT(qm::WriteFaultHits(), 0);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(readFile(f.input), f.plain);
        ExpectPadNeverReused(f.pad, readFile(f.key.path), kStart, f.key.consumed);
        EXPECT_GT(f.key.consumed, kStart);
        for (const auto& name : qmtest::Listing(f.dir.path()))
            EXPECT_NE(name.rfind("~qmka", 0), 0u) << name;
        // TMPDIR of the test run is where the temporary file goes.
        if (const char* tmp = std::getenv("TMPDIR")) {
            for (const auto& name : qmtest::Listing(tmp))
                EXPECT_NE(name.rfind("~qmka", 0), 0u) << name;
        }
    }
}

} // namespace
