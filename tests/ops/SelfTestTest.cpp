/*
 * Drives the self-test batch with a fake UI and checks what it shows, how much pad it spends and
 * that it leaves the key file and folder untouched. runOn hands the fixture key, the chosen form
 * and an optional pump cancel to RunSelfTest, and Passed reads its one summary the way a front end
 * would. PadUse gives the expected pad per encryption, so the key position after a run can be
 * checked exactly. SelfTestFile is also tested alone against a missing key, and CompareFiles
 * against a set of length and content cases.
 */
#include "ops/SelfTest.h"

#include "engine/Encrypt.h"
#include "files/BatchFixture.h"
#include "ops/FakeLedgerBatchUi.h"

#include <gtest/gtest.h>

namespace {

using namespace qm;
using qmtest::BatchFixture;
using qmtest::FakeLedgerBatchUi;
using qmtest::readFile;

// Password the fake UI returns when the self-test asks for one.
constexpr char kPassword[] = "Testpasswort";
// With authentication off each file is encrypted twice: binary and armored, in the plain form.
constexpr std::uint32_t kEncryptions = 2;

// Rounds n up to whole cipher blocks and adds one more block: 0 bytes take one block, exactly one
// block takes two, and one byte more takes three.
std::uint32_t PadUse(std::size_t n)
{
    return static_cast<std::uint32_t>((n + kCipherBlock - 1) / kCipherBlock + 1) * kCipherBlock;
}

// What a front end shows "Test passed." after.
bool Passed(const FakeLedgerBatchUi& ui)
{
    // True only for a single summary of the self-test kind that started, was not cancelled and had
    // no failed file.
    return ui.summaries.size() == 1 && ui.summaries[0].kind == BatchKind::SelfTest && ui.summaries[0].started &&
           !ui.summaries[0].cancelled && ui.summaries[0].failed == 0;
}

class SelfTestTest : public BatchFixture {
protected:
    // Passed to RunSelfTest to pick the form under test; tests that change it set it before runOn.
    bool m_authenticated = false;
    // Fills the fake's files and password, forwards cancelFromPump unchanged, and returns the fake
    // by value for the test to inspect.
    FakeLedgerBatchUi runOn(const std::vector<std::string>& paths, int cancelFromPump = 0)
    {
        FakeLedgerBatchUi ui;
        ui.files = paths;
        ui.password = kPassword;
        ui.cancelFromPump = cancelFromPump;
        RunSelfTest(m_key, qm::kBuiltInParameters, ui, ui, m_authenticated);
        return ui;
    }
};

TEST_F(SelfTestTest, GoodFilesPassWithOneSuccessBoxAndLeaveThePadAlone)
{
    // A key just large enough for the twelve encryptions.
    useKey(kEncryptions * (PadUse(0) + PadUse(100) + PadUse(8193)));
    // Snapshot taken before the run: the key position must advance while the key file's bytes stay
    // as they were.
    const qmtest::Bytes pad = readFile(m_key.path);
    const std::vector<std::string> paths = {makeFile("empty", 0), makeFile("small", 100, 2),
                                            makeFile("two blocks", 8193, 3)};

    const FakeLedgerBatchUi ui = runOn(paths);

    // One file dialog, of the self-test kind, with the filter and initial name shown.
    EXPECT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].kind, BatchKind::SelfTest);
    EXPECT_EQ(ui.fileDialogs[0].filter, "#11119 (*.*)|*.*|");
    EXPECT_EQ(ui.fileDialogs[0].initialName, "*.*");
    EXPECT_EQ(ui.batches, std::vector<BatchKind>{BatchKind::SelfTest});
    EXPECT_EQ(ui.started, paths);
    EXPECT_TRUE(Passed(ui));
    EXPECT_TRUE(ui.failures.empty());
    EXPECT_EQ(ui.passwordDiscards, 1);
    EXPECT_EQ(ui.saves, 4); // the position reserved before each of the three files, then the final one
    // The key position must rise by exactly the pad PadUse gives for every encryption, while the
    // next check shows the pad bytes themselves were not erased.
    EXPECT_EQ(m_key.consumed, kEncryptions * (PadUse(0) + PadUse(100) + PadUse(8193)));
    EXPECT_EQ(readFile(m_key.path), pad);
    EXPECT_TRUE(temporaryLeftovers().empty());
}

// The form the settings choose is tested, and only its pad is spent: two encryptions a file with
// authentication off (so a key of 30000 bytes serves a 100-byte file), four with it on.
TEST_F(SelfTestTest, SpendsThePadOfTheChosenFormOnly)
{
    for (const bool authenticated : {false, true}) {
        SCOPED_TRACE(authenticated);
        // A 30000-byte key must serve the unauthenticated case, which the existing comment says
        // needs only two encryptions.
        useKey(authenticated ? 4 * PadUse(100) : 30000);
        m_authenticated = authenticated;
        const FakeLedgerBatchUi ui = runOn({makeFile("small", 100, 2)});
        EXPECT_TRUE(Passed(ui));
        // The position never passes the key's end.
        EXPECT_EQ(m_key.consumed, std::min<std::uint32_t>((authenticated ? 4 : 2) * PadUse(100), m_key.size));
        // One reservation per file, sized by SelfTestPadReservation for the chosen form.
        EXPECT_EQ(ui.reservations, std::vector<std::int64_t>{SelfTestPadReservation(100, authenticated)});
    }
}

TEST_F(SelfTestTest, UnreadableFileGivesOneErrorBoxAndNoSuccessBox)
{
    const std::vector<std::string> paths = {makeFile("first", 500), makeFile("locked", 500, 2),
                                            makeFile("third", 500, 3)};
    if (!makeUnreadable(paths[1]))
        GTEST_SKIP() << "file permissions do not bind this user";

    const FakeLedgerBatchUi ui = runOn(paths);

    // One error naming only the locked file.
    EXPECT_EQ(ui.failures, std::vector<std::string>{"#10061(" + paths[1] + ")"});
    EXPECT_FALSE(Passed(ui));
    // A failed file does not end the self-test.
    EXPECT_EQ(ui.started.size(), 3u); // the third file is still tested
    // Pad for two 500-byte files: the unreadable file adds nothing to the key position.
    EXPECT_EQ(m_key.consumed, 2 * kEncryptions * PadUse(500));
    EXPECT_TRUE(temporaryLeftovers().empty());
}

TEST_F(SelfTestTest, CancelStopsBeforeTheNextFileWithoutAFinalBox)
{
    const std::vector<std::string> paths = {makeFile("first", 10), makeFile("second", 10, 2)};
    // With cancelFromPump set to 2, both files are started, yet only the first one's pad is spent
    // and no passing summary appears.
    const FakeLedgerBatchUi ui = runOn(paths, 2);
    EXPECT_FALSE(Passed(ui));
    EXPECT_TRUE(ui.cancelled());
    EXPECT_EQ(ui.started.size(), 2u);
    EXPECT_EQ(m_key.consumed, kEncryptions * PadUse(10));
}

TEST_F(SelfTestTest, CancelledDialogsEndQuietly)
{
    // With no files chosen, the password is never asked for.
    FakeLedgerBatchUi noFiles;
    RunSelfTest(m_key, qm::kBuiltInParameters, noFiles, noFiles, false);
    EXPECT_EQ(noFiles.passwordDialogs, 0);

    // Files are chosen but no password is given, so one password dialog appears and no batch
    // starts.
    FakeLedgerBatchUi noPassword;
    noPassword.files = std::vector<std::string>{makeFile("a", 10)};
    RunSelfTest(m_key, qm::kBuiltInParameters, noPassword, noPassword, false);
    EXPECT_EQ(noPassword.passwordDialogs, 1);

    for (const FakeLedgerBatchUi* ui : {&noFiles, &noPassword}) {
        EXPECT_TRUE(ui->batches.empty());
        ASSERT_EQ(ui->summaries.size(), 1u);
        EXPECT_FALSE(ui->summaries[0].started);
        EXPECT_FALSE(Passed(*ui));
        // Nothing reaches the key position: no save happens and consumed stays 0.
        EXPECT_EQ(ui->saves, 0);
    }
    EXPECT_EQ(m_key.consumed, 0u);
}

TEST_F(SelfTestTest, MissingKeyFailsTheFileAndLeavesNoTemporaryFile)
{
    // A key record pointing at a file that does not exist, with a size of 1000 bytes.
    KeyRecord noKey;
    noKey.path = file("missing.pad");
    noKey.size = 1000;
    for (const bool authenticated : {false, true})
        EXPECT_FALSE(SelfTestFile(makeFile("a", 10), kPassword, qm::kBuiltInParameters, noKey, authenticated));
    EXPECT_TRUE(temporaryLeftovers().empty());
}

struct CompareCase {
    const char* name;
    std::size_t sizeA;
    std::size_t sizeB;
    std::ptrdiff_t flipInB; // byte of b to change; -1: none
    // True leaves "b" unwritten.
    bool bMissing;
    // Expected result, the same in both call orders.
    bool equal;
};

class CompareFilesTest : public BatchFixture, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(CompareFilesTest, ComparesLengthAndEveryByte)
{
    const CompareCase& c = GetParam();
    // "a" comes from makeFile's default seed and "b" from PatternBytes with seed 1; unchanged and
    // of equal length they are expected to compare equal.
    const std::string a = makeFile("a", c.sizeA);
    qmtest::Bytes bytesB = qmtest::PatternBytes(c.sizeB, 1);
    if (c.flipInB >= 0)
        bytesB[static_cast<std::size_t>(c.flipInB)] ^= 0x01;
    const std::string b = file("b");
    if (!c.bMissing)
        qmtest::writeFile(b, bytesB);
    EXPECT_EQ(CompareFiles(a, b), c.equal);
    // Swapping the arguments shows the result, including for a missing file, does not depend on
    // order.
    EXPECT_EQ(CompareFiles(b, a), c.equal);
}

// The 8192 + 7 cases span more than one 8192-byte block, and the last case shows an empty file
// does not equal a missing one.
INSTANTIATE_TEST_SUITE_P(Cases, CompareFilesTest,
                         ::testing::Values(CompareCase{"BothEmpty", 0, 0, -1, false, true},
                                           CompareCase{"SameBytesOverTwoBlocks", 8192 + 7, 8192 + 7, -1, false, true},
                                           CompareCase{"LastByteDiffers", 8192 + 7, 8192 + 7, 8192 + 6, false, false},
                                           CompareCase{"FirstByteDiffers", 100, 100, 0, false, false},
                                           CompareCase{"OtherLength", 100, 101, -1, false, false},
                                           CompareCase{"EmptyAgainstMissing", 0, 0, -1, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
