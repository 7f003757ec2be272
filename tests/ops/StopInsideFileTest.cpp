// Every file operation reports its progress per block, and a stop asked for inside a file ends
// the batch there: no output, the source intact, the pad reservation kept, no temporary file.

#include "armor/Ascii6File.h"
#include "engine/Encrypt.h"
#include "files/BatchFixture.h"
#include "files/ConvertBatch.h"
#include "files/CryptFileArmored.h"
#include "files/ProgressThrottle.h"
#include "ops/CryptBatch.h"
#include "ops/FakeLedgerBatchUi.h"
#include "ops/PadReservation.h"
#include "ops/SelfTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace qm;
using qmtest::BatchFixture;
using qmtest::FakeLedgerBatchUi;
using qmtest::readFile;

// Password for the batch runs and for preparing the encrypted inputs.
constexpr char kPassword[] = "Geheim 123";
// Several blocks in every operation: 25 cipher blocks, two conversion blocks each way.
constexpr std::size_t kFileSize = 200000;

// Each Kind chooses both how prepare makes the input and which batch run starts.
enum class Kind { Encrypt, Decrypt, EncryptArmored, DecryptArmored, Encode, Decode, SelfTest };

struct StopCase {
    const char* name;
    Kind kind;
    double stopAt; // the share of the file's work after which the user stops
};

// Jobs is left at its default here, so the stop is tested with the default worker count.
BatchSettings Settings()
{
    BatchSettings settings;
    settings.CipherSuffix = ".qmk";
    settings.AsciiSuffix = ".asc";
    settings.DecodePrefix = "~";
    settings.DeleteafterOperation = 1; // answered yes: even so no source may go
    return settings;
}

// The kinds that reserve pad: the self-test counts because it encrypts, and it reserves through
// SelfTestPadReservation.
bool Encrypts(Kind kind)
{
    return kind == Kind::Encrypt || kind == Kind::EncryptArmored || kind == Kind::SelfTest;
}

class StopInsideFile : public BatchFixture, public ::testing::WithParamInterface<StopCase> {
protected:
    // The file the batch works on first (a cipher or text file for the backward kinds), and the
    // name its output would get.
    std::string m_input;
    std::string m_output;
    // Small second file in the batch; it must still exist after a stop and never be started.
    std::string m_second;

    void prepare(Kind kind)
    {
        useKey(1 << 20); // room for the self-test's four encryptions of the file
        const std::string plain = makeFile("plain.bin", kFileSize, 3);
        m_second = makeFile("second.bin", 100, 4);
        // The backward kinds' inputs are made with a copy of the key record, so whatever
        // preparation does to it stays off m_key.
        KeyRecord scratchKey = m_key;
        switch (kind) {
        case Kind::Encrypt:
        case Kind::EncryptArmored:
        case Kind::Encode:
        case Kind::SelfTest:
            m_input = plain;
            m_output = plain + (kind == Kind::Encrypt ? ".qmk" : ".asc");
            break;
        case Kind::Decrypt:
            m_input = file("c.qmk");
            // Decrypt input made by a single-file encryption, not by a batch.
            ASSERT_TRUE(
                EncryptFile(Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, plain, m_input, scratchKey));
            m_output = file("~c");
            break;
        case Kind::DecryptArmored:
            m_input = file("c.asc");
            ASSERT_TRUE(CryptFileArmored(Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, plain, m_input,
                                         scratchKey));
            m_output = file("~c");
            break;
        case Kind::Decode:
            m_input = file("t.asc");
            ASSERT_TRUE(Ascii6EncodeFile(plain, m_input));
            m_output = file("~t");
            break;
        }
    }

    // Answers yes to the deletion question for every kind; RunSelfTest takes no BatchSettings, so
    // the self-test ignores Settings().
    void run(Kind kind, FakeLedgerBatchUi& ui, const std::vector<std::string>& files)
    {
        ui.files = files;
        ui.password = kPassword;
        ui.answers = {true}; // delete the sources
        const auto crypt = [&](CryptCommand command) {
            RunCryptBatch(CryptCommandTable(command), Settings(), m_key, ui, ui);
        };
        switch (kind) {
        case Kind::Encrypt:
            return crypt(CryptCommand::EncryptFiles);
        case Kind::Decrypt:
            return crypt(CryptCommand::DecryptFiles);
        case Kind::EncryptArmored:
            return crypt(CryptCommand::EncryptFilesAscii6);
        case Kind::DecryptArmored:
            return crypt(CryptCommand::DecryptFilesAscii6);
        case Kind::Encode:
            return RunConvertBatch(ConvertDirection::ToAscii6, Settings(), ui);
        case Kind::Decode:
            return RunConvertBatch(ConvertDirection::FromAscii6, Settings(), ui);
        case Kind::SelfTest:
            return RunSelfTest(m_key, qm::kBuiltInParameters, ui, ui, false);
        }
    }
};

TEST_P(StopInsideFile, LeavesNoOutputAndKeepsSourceAndReservation)
{
    const StopCase& c = GetParam();
    prepare(c.kind);
    // Source bytes and key position before the run, compared after the stop.
    const auto source = readFile(m_input);
    const std::uint32_t start = m_key.consumed;

    FakeLedgerBatchUi ui;
    // Stop once the reported share of the first file's work reaches stopAt.
    ui.cancelAtShare = c.stopAt;
    run(c.kind, ui, {m_input, m_second});

    ASSERT_FALSE(ui.blocks.empty());
    // The last progress report must show the file unfinished.
    const auto& [done, total] = ui.blocks.back();
    EXPECT_LT(done, total) << "the stop came inside the file";
    // Every report below the stop share counts, plus exactly one at or past it that stops the
    // batch: with stopAt 0.1 and reports at 0.04, 0.08 and 0.12, three reports and no fourth.
    EXPECT_EQ(ui.blocks.size(),
              static_cast<std::size_t>(std::count_if(
                  ui.blocks.begin(), ui.blocks.end(),
                  [&](auto b) { return static_cast<double>(b.first) < c.stopAt * static_cast<double>(b.second); })) +
                  1)
        << "no block after the stop";
    EXPECT_FALSE(std::filesystem::exists(m_output));
    EXPECT_EQ(readFile(m_input), source);
    EXPECT_TRUE(std::filesystem::exists(m_second));
    // Only the stopped file was started; the second never began.
    EXPECT_TRUE(ui.started.size() == 1u) << "the batch ends with the stopped file";
    EXPECT_TRUE(ui.cancelled());
    EXPECT_TRUE(ui.failures.empty()) << "a stop is neither a failure nor a passed test";
    EXPECT_TRUE(temporaryLeftovers().empty());
    // The self-test reserves with its own function, which depends on the form.
    const std::int64_t reserved =
        c.kind == Kind::SelfTest ? SelfTestPadReservation(kFileSize, false) : FilePadReservation(kFileSize);
    // Pad reserved before the stop stays spent; kinds that do not encrypt leave the position where
    // it was.
    EXPECT_EQ(m_key.consumed, Encrypts(c.kind) ? start + reserved : start) << "the reserved pad is not given back";
    // The note after the batch names the stopped file and what it cost (the self-test says its
    // own result instead).
    if (c.kind != Kind::SelfTest) {
        ASSERT_EQ(ui.summaries.size(), 1u);
        EXPECT_EQ(ui.summaries[0].written, 0);
        ASSERT_EQ(ui.summaries[0].stopped.size(), 1u);
        EXPECT_EQ(ui.summaries[0].stopped[0].path, m_input);
        // The stopped entry carries the file's pad cost when its kind encrypts, and 0 otherwise.
        EXPECT_EQ(ui.summaries[0].stopped[0].pad, Encrypts(c.kind) ? FilePadReservation(kFileSize) : 0);
    }
}

// With no stop, the share of work reported never falls and ends at exactly 1.
TEST_P(StopInsideFile, ReportsOneSteadyRiseToTheEnd)
{
    const StopCase& c = GetParam();
    prepare(c.kind);
    FakeLedgerBatchUi ui;
    run(c.kind, ui, {m_input});

    // At least two reports, so progress is shown during the file, not just at its end.
    ASSERT_GE(ui.blocks.size(), 2u) << "reported inside the file, not only at its end";
    double last = 0;
    for (const auto& [done, total] : ui.blocks) {
        const double share = static_cast<double>(done) / static_cast<double>(total);
        EXPECT_GE(share, last);
        last = share;
    }
    EXPECT_DOUBLE_EQ(last, 1.0);
}

// The armored cases stop at 0.1 and 0.6 to land in each of their two passes, and the self-test at
// 0.9 to land in its comparison.
INSTANTIATE_TEST_SUITE_P(Kinds, StopInsideFile,
                         ::testing::Values(StopCase{"Encrypt", Kind::Encrypt, 0.1},
                                           StopCase{"Decrypt", Kind::Decrypt, 0.1},
                                           StopCase{"EncryptArmoredInTheCipherPass", Kind::EncryptArmored, 0.1},
                                           StopCase{"EncryptArmoredInTheTextPass", Kind::EncryptArmored, 0.6},
                                           StopCase{"DecryptArmoredInTheTextPass", Kind::DecryptArmored, 0.1},
                                           StopCase{"DecryptArmoredInTheCipherPass", Kind::DecryptArmored, 0.6},
                                           StopCase{"Encode", Kind::Encode, 0.1}, StopCase{"Decode", Kind::Decode, 0.1},
                                           StopCase{"SelfTestFirstRoundTrip", Kind::SelfTest, 0.1},
                                           StopCase{"SelfTestComparison", Kind::SelfTest, 0.9}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first due() passes at once; within the interval the next call fails until restart(), and a
// zero interval passes every call.
TEST(ProgressThrottle, LetsTheFirstReportThroughThenWaitsForTheInterval)
{
    ProgressThrottle never(std::chrono::hours(1));
    EXPECT_TRUE(never.due());
    EXPECT_FALSE(never.due());
    never.restart();
    EXPECT_TRUE(never.due());
    ProgressThrottle always(std::chrono::milliseconds(0));
    EXPECT_TRUE(always.due());
    EXPECT_TRUE(always.due());
}

TEST(ProgressThrottle, PercentDone)
{
    // Done over total, truncated to a whole percent: 1 of 3 gives 33; a zero total gives 100;
    // negative done gives 0; done past total gives 100; one short of 3 << 40 still gives 99.
    const struct {
        std::int64_t done, total;
        int percent;
    } cases[] = {{0, 100, 0}, {1, 3, 33},  {99, 100, 99}, {100, 100, 100},
                 {0, 0, 100}, {-5, 10, 0}, {20, 10, 100}, {(std::int64_t{3} << 40) - 1, std::int64_t{3} << 40, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(PercentDone(c.done, c.total), c.percent) << c.done << " of " << c.total;
}

} // namespace
