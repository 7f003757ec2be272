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
using qmtest::ShownBox;

constexpr char kPassword[] = "Testpasswort";
// Each file is encrypted four times: plain and authenticated, binary and armored.
constexpr std::uint32_t kEncryptions = 4;

std::uint32_t PadUse(std::size_t n)
{
    return static_cast<std::uint32_t>((n + kCipherBlock - 1) / kCipherBlock + 1) * kCipherBlock;
}

const ShownBox kSuccessBox{"#10064", "#10063", MessageIcon::Information};

class SelfTestTest : public BatchFixture {
protected:
    FakeLedgerBatchUi runOn(const std::vector<std::string>& paths, int cancelFromPump = 0)
    {
        FakeLedgerBatchUi ui;
        ui.files = paths;
        ui.password = kPassword;
        ui.cancelFromPump = cancelFromPump;
        RunSelfTest(m_key, ui, ui);
        return ui;
    }
};

TEST_F(SelfTestTest, GoodFilesPassWithOneSuccessBoxAndLeaveThePadAlone)
{
    // A key just large enough for the twelve encryptions.
    useKey(kEncryptions * (PadUse(0) + PadUse(100) + PadUse(8193)));
    const qmtest::Bytes pad = readFile(m_key.path);
    const std::vector<std::string> paths = {makeFile("empty", 0), makeFile("small", 100, 2),
                                            makeFile("two blocks", 8193, 3)};

    const FakeLedgerBatchUi ui = runOn(paths);

    EXPECT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].title, "#11120");
    EXPECT_EQ(ui.fileDialogs[0].filter, "#11119 (*.*)|*.*|");
    EXPECT_EQ(ui.fileDialogs[0].initialName, "*.*");
    EXPECT_EQ(ui.progressTitles, std::vector<std::string>{"#10059"});
    EXPECT_EQ(ui.progressTexts, (std::vector<std::string>{"#10060(" + paths[0] + ")", "#10060(" + paths[1] + ")",
                                                          "#10060(" + paths[2] + ")"}));
    EXPECT_EQ(ui.messages, std::vector<ShownBox>{kSuccessBox});
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_TRUE(ui.statuses.empty());
    EXPECT_EQ(ui.waitCursor, 0);
    EXPECT_EQ(ui.openProgressWindows, 0);
    EXPECT_EQ(ui.passwordDiscards, 1);
    EXPECT_EQ(ui.keyBoxFills, 1);
    EXPECT_EQ(ui.saves, 4); // the position reserved before each of the three files, then the final one
    EXPECT_EQ(m_key.consumed, kEncryptions * (PadUse(0) + PadUse(100) + PadUse(8193)));
    EXPECT_EQ(readFile(m_key.path), pad);
    EXPECT_TRUE(temporaryLeftovers().empty());
}

TEST_F(SelfTestTest, UnreadableFileGivesOneErrorBoxAndNoSuccessBox)
{
    const std::vector<std::string> paths = {makeFile("first", 500), makeFile("locked", 500, 2),
                                            makeFile("third", 500, 3)};
    if (!makeUnreadable(paths[1]))
        GTEST_SKIP() << "file permissions do not bind this user";

    const FakeLedgerBatchUi ui = runOn(paths);

    EXPECT_EQ(ui.messages, (std::vector<ShownBox>{{"#10061(" + paths[1] + ")", "#10063", MessageIcon::Error}}));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(ui.progressTexts.size(), 3u); // the third file is still tested
    EXPECT_EQ(m_key.consumed, 2 * kEncryptions * PadUse(500));
    EXPECT_TRUE(temporaryLeftovers().empty());
}

TEST_F(SelfTestTest, CancelStopsBeforeTheNextFileWithoutAFinalBox)
{
    const std::vector<std::string> paths = {makeFile("first", 10), makeFile("second", 10, 2)};
    const FakeLedgerBatchUi ui = runOn(paths, 2);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.progressTexts.size(), 2u);
    EXPECT_EQ(m_key.consumed, kEncryptions * PadUse(10));
    EXPECT_EQ(ui.openProgressWindows, 0);
}

TEST_F(SelfTestTest, CancelledDialogsEndQuietly)
{
    FakeLedgerBatchUi noFiles;
    RunSelfTest(m_key, noFiles, noFiles);
    EXPECT_EQ(noFiles.passwordDialogs, 0);

    FakeLedgerBatchUi noPassword;
    noPassword.files = std::vector<std::string>{makeFile("a", 10)};
    RunSelfTest(m_key, noPassword, noPassword);
    EXPECT_EQ(noPassword.passwordDialogs, 1);

    for (const FakeLedgerBatchUi* ui : {&noFiles, &noPassword}) {
        EXPECT_EQ(ui->beeps, 0);
        EXPECT_TRUE(ui->messages.empty());
        EXPECT_TRUE(ui->progressTitles.empty());
        EXPECT_EQ(ui->keyBoxFills, 1);
        EXPECT_EQ(ui->saves, 0);
    }
    EXPECT_EQ(m_key.consumed, 0u);
}

TEST_F(SelfTestTest, MissingKeyFailsTheFileAndLeavesNoTemporaryFile)
{
    KeyRecord noKey;
    noKey.path = file("missing.pad");
    noKey.size = 1000;
    EXPECT_FALSE(SelfTestFile(makeFile("a", 10), kPassword, noKey));
    EXPECT_TRUE(temporaryLeftovers().empty());
}

struct CompareCase {
    const char* name;
    std::size_t sizeA;
    std::size_t sizeB;
    std::ptrdiff_t flipInB; // byte of b to change; -1: none
    bool bMissing;
    bool equal;
};

class CompareFilesTest : public BatchFixture, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(CompareFilesTest, ComparesLengthAndEveryByte)
{
    const CompareCase& c = GetParam();
    const std::string a = makeFile("a", c.sizeA);
    qmtest::Bytes bytesB = qmtest::PatternBytes(c.sizeB, 1);
    if (c.flipInB >= 0)
        bytesB[static_cast<std::size_t>(c.flipInB)] ^= 0x01;
    const std::string b = file("b");
    if (!c.bMissing)
        qmtest::writeFile(b, bytesB);
    EXPECT_EQ(CompareFiles(a, b), c.equal);
    EXPECT_EQ(CompareFiles(b, a), c.equal);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareFilesTest,
                         ::testing::Values(CompareCase{"BothEmpty", 0, 0, -1, false, true},
                                           CompareCase{"SameBytesOverTwoBlocks", 8192 + 7, 8192 + 7, -1, false, true},
                                           CompareCase{"LastByteDiffers", 8192 + 7, 8192 + 7, 8192 + 6, false, false},
                                           CompareCase{"FirstByteDiffers", 100, 100, 0, false, false},
                                           CompareCase{"OtherLength", 100, 101, -1, false, false},
                                           CompareCase{"EmptyAgainstMissing", 0, 0, -1, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
