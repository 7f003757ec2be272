/*
 * Runs RunCryptBatch end to end against a fake UI that scripts the files, the password and the
 * yes/no answers, and records every dialog, question, key check, save and summary. Parameterized
 * suites cover round trips in binary and armored form under each deletion choice, and batches cut
 * short by an unreadable file, a cancel request, a short key or an output equal to its input.
 * Single tests cover overwriting an output, the summary note, the decode prefix, outputs refused
 * over key files, pad spent by another instance, spent pad stopping the batch, and cancelled
 * dialogs leaving everything as it was.
 */
#include "ops/CryptBatch.h"

#include "engine/Encrypt.h"
#include "files/BatchFixture.h"
#include "ops/FakeLedgerBatchUi.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace {

using namespace qm;
using qmtest::BatchFixture;
using qmtest::Bytes;
using qmtest::FakeLedgerBatchUi;
using qmtest::readFile;

constexpr char kPassword[] = "Geheim 123";

// Only the suffixes, the prefix and the deletion switch are set; every other field keeps its
// default, so each test changes just what it is about.
BatchSettings DefaultBatchSettings(bool deleteAfterOperation)
{
    BatchSettings settings;
    settings.CipherSuffix = ".qmk";
    settings.AsciiSuffix = ".asc";
    settings.DecodePrefix = "~";
    settings.DeleteafterOperation = deleteAfterOperation ? 1 : 0;
    return settings;
}

// What one encryption of n bytes moves the key on by: every started block plus one window.
std::uint32_t PadUse(std::size_t n)
{
    // Rounds n up to whole blocks and adds one window. With B = kCipherBlock, n = 0 gives (B−1)/B
    // = 0, so 1·B: an empty file still takes one block. n = B+1 gives 2+1 = 3 blocks.
    return static_cast<std::uint32_t>((n + kCipherBlock - 1) / kCipherBlock + 1) * kCipherBlock;
}

// Accepts only CR, LF and printable ASCII from 0x21 to 0x7E, so a space or any byte above 0x7E
// makes the armored output fail the check.
bool IsLaidOutText(const Bytes& bytes)
{
    for (std::uint8_t b : bytes) {
        if (b != '\r' && b != '\n' && (b < 0x21 || b > 0x7E))
            return false;
    }
    return true;
}

// ---- encryption and decryption of every file, with each deletion choice ----

enum class Deletion { SettingOff, AnsweredYes, AnsweredNo };

struct RoundTripCase {
    const char* name;
    bool ascii6;
    Deletion deletion;
};

// Each instance gets a fresh fixture, so every case starts from an unconsumed key and an empty
// folder.
class CryptBatchRoundTrip : public BatchFixture, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CryptBatchRoundTrip, EncryptsAndDecryptsEveryChosenFile)
{
    const RoundTripCase& c = GetParam();
    // Deletion is switched on for both answered cases; only then does the batch ask, and the
    // answer decides.
    const BatchSettings settings = DefaultBatchSettings(c.deletion != Deletion::SettingOff);
    const std::string suffix = c.ascii6 ? ".asc" : ".qmk";
    // The empty file shows that zero bytes still go through and still consume pad.
    const std::vector<std::string> names = {"a.txt", "b.bin", "c.empty"};
    const std::vector<std::size_t> sizes = {100, 9000, 0};
    std::vector<std::string> plains, ciphers, restored;
    for (std::size_t i = 0; i < names.size(); ++i) {
        plains.push_back(makeFile(names[i], sizes[i], static_cast<unsigned>(i + 1)));
        ciphers.push_back(plains.back() + suffix);
        restored.push_back(file("~" + names[i]));
    }
    const std::vector<Bytes> originals = {readFile(plains[0]), readFile(plains[1]), readFile(plains[2])};
    const std::vector<std::string> deleteQuestion =
        c.deletion == Deletion::SettingOff ? std::vector<std::string>{} : std::vector<std::string>{"delete(3)"};
    // Used for both runs, so the encrypting and the decrypting batch get the same password and the
    // same deletion answer.
    const auto script = [&](FakeLedgerBatchUi& ui, const std::vector<std::string>& files) {
        ui.files = files;
        ui.password = kPassword;
        // One answer is queued only when the question will come; an extra answer would be left
        // unused, and a missing one would leave the question with nothing to take.
        if (c.deletion != Deletion::SettingOff)
            ui.answers = {c.deletion == Deletion::AnsweredYes};
    };

    FakeLedgerBatchUi encrypting;
    script(encrypting, plains);
    RunCryptBatch(CryptCommandTable(c.ascii6 ? CryptCommand::EncryptFilesAscii6 : CryptCommand::EncryptFiles), settings,
                  m_key, encrypting, encrypting);

    ASSERT_EQ(encrypting.fileDialogs.size(), 1u);
    EXPECT_EQ(encrypting.fileDialogs[0].kind, c.ascii6 ? BatchKind::EncryptArmored : BatchKind::Encrypt);
    EXPECT_EQ(encrypting.fileDialogs[0].filter, "#11119 (*.*)|*.*|");
    EXPECT_EQ(encrypting.fileDialogs[0].initialName, "*.*");
    EXPECT_EQ(encrypting.questions, deleteQuestion);
    EXPECT_EQ(encrypting.batches.size(), 1u);
    EXPECT_EQ(encrypting.started, plains);
    // Encryption checks the key once per file with its size, the empty file included, in the order
    // of the batch.
    EXPECT_EQ(encrypting.keyChecks, (std::vector<std::int64_t>{100, 9000, 0}));
    EXPECT_FALSE(encrypting.cancelled());
    // Four saves: the reserved position before each of the three files, then the final one.
    EXPECT_EQ(encrypting.saves, 4); // the position reserved before each of the three files, then the final one
    EXPECT_EQ(encrypting.passwordDiscards, 1);
    EXPECT_TRUE(encrypting.failures.empty() && encrypting.warnings.empty());
    const std::uint32_t consumed = PadUse(100) + PadUse(9000) + PadUse(0);
    EXPECT_EQ(m_key.consumed, consumed);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // A source goes only when deletion was both on and answered yes.
        EXPECT_EQ(std::filesystem::exists(plains[i]), c.deletion != Deletion::AnsweredYes);
        const Bytes cipher = readFile(ciphers[i]);
        if (c.ascii6) {
            EXPECT_TRUE(IsLaidOutText(cipher) && !cipher.empty());
        } else {
            // A binary cipher file is four bytes longer than its plain file, whatever its size.
            EXPECT_EQ(cipher.size(), sizes[i] + 4);
        }
    }

    FakeLedgerBatchUi decrypting;
    script(decrypting, ciphers);
    RunCryptBatch(CryptCommandTable(c.ascii6 ? CryptCommand::DecryptFilesAscii6 : CryptCommand::DecryptFiles), settings,
                  m_key, decrypting, decrypting);

    ASSERT_EQ(decrypting.fileDialogs.size(), 1u);
    EXPECT_EQ(decrypting.fileDialogs[0].kind, c.ascii6 ? BatchKind::DecryptArmored : BatchKind::Decrypt);
    EXPECT_EQ(decrypting.fileDialogs[0].filter, c.ascii6 ? "#10058 (*.asc)|*.asc|" : "#10057 (*.qmk)|*.qmk|");
    EXPECT_EQ(decrypting.fileDialogs[0].initialName, "*" + suffix);
    EXPECT_EQ(decrypting.questions, deleteQuestion);
    EXPECT_EQ(decrypting.batches.size(), 1u);
    EXPECT_EQ(decrypting.started, ciphers);
    // Decryption checks no key and saves nothing, so consumption stays exactly what encryption
    // left.
    EXPECT_TRUE(decrypting.keyChecks.empty());
    EXPECT_FALSE(decrypting.cancelled());
    EXPECT_EQ(decrypting.saves, 0); // decrypting leaves the key where it is
    EXPECT_EQ(m_key.consumed, consumed);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(readFile(restored[i]), originals[i]);
        EXPECT_EQ(std::filesystem::exists(ciphers[i]), c.deletion != Deletion::AnsweredYes);
    }
    // No temporary file from either run may remain, not even in the cases that delete their
    // sources.
    EXPECT_TRUE(temporaryLeftovers().empty());
}

// Each case's name becomes the test name, so a failure points straight to its form and deletion
// choice.
INSTANTIATE_TEST_SUITE_P(Commands, CryptBatchRoundTrip,
                         ::testing::Values(RoundTripCase{"BinaryKeepingSources", false, Deletion::SettingOff},
                                           RoundTripCase{"BinaryDeletingSources", false, Deletion::AnsweredYes},
                                           RoundTripCase{"BinaryDeletionDeclined", false, Deletion::AnsweredNo},
                                           RoundTripCase{"Ascii6KeepingSources", true, Deletion::SettingOff},
                                           RoundTripCase{"Ascii6DeletingSources", true, Deletion::AnsweredYes},
                                           RoundTripCase{"Ascii6DeletionDeclined", true, Deletion::AnsweredNo}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- batches that meet a failure, a cancel request or a short key ----

struct StopCase {
    const char* name;
    bool unreadableSecond;
    std::deque<bool> answersAfterDeletion;
    // Passed on to the fake's pump; the cancel case sets it to 2, and the others leave it at 0.
    int cancelFromPump;
    // Chosen per case so that pad runs out, or does not, at a particular file.
    std::uint32_t keySize;
    std::string cipherSuffix;
    std::array<bool, 3> outputs; // output file of a, b, c exists
    std::array<bool, 3> sources; // source a, b, c still there
    std::vector<int> prompted;   // files named in the error prompt
    std::vector<std::int64_t> shortages;
    // "#10051" marks a cancelled batch, checked against cancelled() below; any other status means
    // the batch ran to its end.
    const char* status;
};

class CryptBatchStops : public BatchFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(CryptBatchStops, EndsAsTheUserAndTheKeyDecide)
{
    const StopCase& c = GetParam();
    useKey(c.keySize);
    const std::vector<std::string> paths = {makeFile("a", 100, 1), makeFile("b", 9000, 2), makeFile("c", 50, 3)};
    const std::vector<Bytes> originals = {readFile(paths[0]), readFile(paths[1]), readFile(paths[2])};
    // Where permissions do not bind, for instance when running with full rights, the file stays
    // readable and the case cannot fail it, so it is skipped.
    if (c.unreadableSecond && !makeUnreadable(paths[1]))
        GTEST_SKIP() << "file permissions do not bind this user";
    BatchSettings settings = DefaultBatchSettings(true);
    settings.CipherSuffix = c.cipherSuffix;

    FakeLedgerBatchUi ui;
    ui.files = paths;
    ui.password = kPassword;
    ui.answers = c.answersAfterDeletion;
    // The first answer is taken by the deletion question, which every case gets because deletion
    // is on; the case's own answers follow for the failure questions.
    ui.answers.push_front(true); // delete the sources
    ui.cancelFromPump = c.cancelFromPump;
    RunCryptBatch(CryptCommandTable(CryptCommand::EncryptFiles), settings, m_key, ui, ui);

    std::vector<std::string> expectedQuestions = {"delete(3)"};
    // Each index names the file whose failure question is expected, in order.
    for (int i : c.prompted)
        expectedQuestions.push_back("#10054(" + paths[static_cast<std::size_t>(i)] + ")");
    EXPECT_EQ(ui.questions, expectedQuestions);
    EXPECT_EQ(ui.shortages, c.shortages);
    EXPECT_EQ(ui.cancelled(), std::string(c.status) == "#10051");
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        // With an empty suffix the output would be the input itself, so there is no separate
        // output file to look for.
        if (!c.cipherSuffix.empty()) {
            EXPECT_EQ(std::filesystem::exists(paths[i] + c.cipherSuffix), c.outputs[i]);
        }
        EXPECT_EQ(std::filesystem::exists(paths[i]), c.sources[i]);
        // The unreadable file cannot be read back, so only its presence is checked.
        if (c.sources[i] && !(c.unreadableSecond && i == 1)) {
            EXPECT_EQ(readFile(paths[i]), originals[i]); // never opened for writing
        }
    }
}

constexpr std::uint32_t kLargeKey = 256 * 1024;

// FailingFileThenContinue and FailingFileThenStop differ only in the answer after b fails: yes
// encrypts c and ends normally, no leaves c untouched. The two key sizes differ by one byte, which
// decides whether b's 9000 bytes fit: one short reports 9000 and stops before b, while exact lets
// b through and reports c's 50. OutputWouldBeInput refuses a, goes on by the first answer, refuses
// b and stops by the second.
INSTANTIATE_TEST_SUITE_P(Cases, CryptBatchStops,
                         ::testing::Values(StopCase{"FailingFileThenContinue",
                                                    true,
                                                    {true},
                                                    0,
                                                    kLargeKey,
                                                    ".qmk",
                                                    {true, false, true},
                                                    {false, true, false},
                                                    {1},
                                                    {},
                                                    "#10043"},
                                           StopCase{"FailingFileThenStop",
                                                    true,
                                                    {false},
                                                    0,
                                                    kLargeKey,
                                                    ".qmk",
                                                    {true, false, false},
                                                    {false, true, true},
                                                    {1},
                                                    {},
                                                    "#10051"},
                                           StopCase{"CancelDuringFirstOfThree",
                                                    false,
                                                    {},
                                                    2,
                                                    kLargeKey,
                                                    ".qmk",
                                                    {true, false, false},
                                                    {false, true, true},
                                                    {},
                                                    {},
                                                    "#10051"},
                                           StopCase{"KeyTooShortForSecond",
                                                    false,
                                                    {},
                                                    0,
                                                    16384 + 8999,
                                                    ".qmk",
                                                    {true, false, false},
                                                    {false, true, true},
                                                    {},
                                                    {9000},
                                                    "#10051"},
                                           // The second file takes exactly the rest; the third finds none.
                                           StopCase{"KeyExactlyEnoughForSecond",
                                                    false,
                                                    {},
                                                    0,
                                                    16384 + 9000,
                                                    ".qmk",
                                                    {true, true, false},
                                                    {false, false, true},
                                                    {},
                                                    {50},
                                                    "#10051"},
                                           // An empty suffix names the input itself: refused, never written over.
                                           StopCase{"OutputWouldBeInput",
                                                    false,
                                                    {true, false},
                                                    0,
                                                    kLargeKey,
                                                    "",
                                                    {},
                                                    {true, true, true},
                                                    {0, 1},
                                                    {},
                                                    "#10051"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- single behaviours ----

class CryptBatchTest : public BatchFixture {};

TEST_F(CryptBatchTest, ExistingOutputIsOverwritten)
{
    const std::string plain = makeFile("letter.txt", 100);
    qmtest::writeFile(plain + ".qmk", qmtest::PatternBytes(50000, 5));
    FakeLedgerBatchUi ui;
    ui.files = std::vector<std::string>{plain};
    ui.password = kPassword;
    RunCryptBatch(CryptCommandTable(CryptCommand::EncryptFiles), DefaultBatchSettings(false), m_key, ui, ui);
    // 104 bytes is 100 plus the four extra bytes, so the 50000-byte file was replaced without any
    // question.
    EXPECT_EQ(readFile(plain + ".qmk").size(), 104u);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_FALSE(ui.cancelled());
}

TEST_F(CryptBatchTest, NoteSaysHowManyFilesWereWrittenAndWhere)
{
    std::filesystem::create_directory(file("sub"));
    const std::string a = makeFile("a.txt", 100);
    const std::string b = makeFile("b.txt", 200);
    const std::string c = makeFile("sub/c.txt", 300);
    struct Case {
        std::vector<std::string> files;
        int written;
        // folder holds the one folder every written file went to, or is empty when the files went
        // to several.
        std::string folder; // empty: several
    } cases[] = {
        {{a, b}, 2, m_dir.path()},
        {{a, file("missing.txt"), b}, 2, m_dir.path()}, // the failed file is not counted
        {{a, c}, 2, ""},
    };
    for (const Case& k : cases) {
        FakeLedgerBatchUi ui;
        ui.files = k.files;
        ui.password = kPassword;
        // The yes answers the question after the missing file, so the batch reaches b; the cases
        // without a failure never use it.
        ui.answers = {true}; // go on after the failed file
        RunCryptBatch(CryptCommandTable(CryptCommand::EncryptFiles), DefaultBatchSettings(false), m_key, ui, ui);
        ASSERT_EQ(ui.summaries.size(), 1u);
        EXPECT_EQ(ui.summaries[0].written, k.written);
        EXPECT_EQ(ui.summaries[0].folder, k.folder);
        EXPECT_EQ(ui.summaries[0].severalFolders, k.folder.empty());
        EXPECT_TRUE(ui.summaries[0].stopped.empty());
    }
}

TEST_F(CryptBatchTest, DecryptingANameWithoutTheSuffixPutsThePrefixInFront)
{
    const std::string plain = makeFile("notes.txt", 3000);
    KeyRecord key = m_key;
    ASSERT_TRUE(
        EncryptFile(Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, plain, file("received"), key));
    FakeLedgerBatchUi ui;
    ui.files = std::vector<std::string>{file("received")};
    ui.password = kPassword;
    RunCryptBatch(CryptCommandTable(CryptCommand::DecryptFiles), DefaultBatchSettings(false), m_key, ui, ui);
    // "received" has no ".qmk" ending, so the output is named by putting the prefix in front of
    // the whole name.
    EXPECT_EQ(readFile(file("~received")), readFile(plain));
    EXPECT_FALSE(ui.cancelled());
}

TEST_F(CryptBatchTest, OutputOverTheKeyFileIsRefused)
{
    // The key file is given exactly the name a.txt's output would get.
    useKey(64 * 1024, "a.txt.qmk");
    const Bytes pad = readFile(m_key.path);
    const std::string plain = makeFile("a.txt", 100);
    FakeLedgerBatchUi ui;
    ui.files = std::vector<std::string>{plain};
    ui.password = kPassword;
    RunCryptBatch(CryptCommandTable(CryptCommand::EncryptFiles), DefaultBatchSettings(false), m_key, ui, ui);
    EXPECT_EQ(ui.questions, std::vector<std::string>{"#10054(" + plain + ")"});
    EXPECT_EQ(readFile(m_key.path), pad);
    // Nothing consumed shows the refusal came before any pad was reserved.
    EXPECT_EQ(m_key.consumed, 0u);
}

// Any key file of the history, not only the current one, is safe from every command's output,
// found as a file (here through a hard link), and refused before pad is reserved for it.
TEST_F(CryptBatchTest, OutputOverAnyKeyOfTheHistoryIsRefused)
{
    const std::string otherKey = makeFile("other.pad", 5000, 9);
    const Bytes pad = readFile(otherKey);
    BatchSettings settings = DefaultBatchSettings(false);
    // The current key and a second key file are both in the history.
    settings.keyPaths = {m_key.path, otherKey};
    struct Case {
        CryptCommand command;
        const char* input;
        const char* output;
    };
    const Case cases[] = {{CryptCommand::EncryptFiles, "a.txt", "a.txt.qmk"},
                          {CryptCommand::EncryptFilesAscii6, "a.txt", "a.txt.asc"},
                          {CryptCommand::DecryptFiles, "b.qmk", "~b"},
                          {CryptCommand::DecryptFilesAscii6, "b.asc", "~b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string input = makeFile(c.input, 100);
        std::filesystem::remove(file(c.output));
        // A hard link makes the output a second name for the other key file, so only comparing
        // file identity, not names, can catch it.
        std::filesystem::create_hard_link(otherKey, file(c.output));
        FakeLedgerBatchUi ui;
        ui.files = std::vector<std::string>{input};
        ui.password = kPassword;
        RunCryptBatch(CryptCommandTable(c.command), settings, m_key, ui, ui);
        EXPECT_EQ(ui.questions, std::vector<std::string>{"#10054(" + input + ")"});
        // No reservation shows the refusal came before pad was set aside, in every command.
        EXPECT_TRUE(ui.reservations.empty());
        EXPECT_EQ(readFile(otherKey), pad);
    }
    EXPECT_EQ(m_key.consumed, 0u);
}

TEST_F(CryptBatchTest, PadSpentMeanwhileByAnotherInstanceIsNotUsedAgain)
{
    const std::string first = makeFile("a.txt", 100);
    const std::string second = makeFile("b.txt", 100, 2);
    FakeLedgerBatchUi ui;
    ui.files = std::vector<std::string>{first, second};
    ui.password = kPassword;
    constexpr std::uint32_t kSpentElsewhere = 50000;
    int refreshes = 0;
    // Refresh runs once per file here. The second refresh raises consumed as if another instance
    // had spent 50000 bytes between the two files.
    ui.onRefresh = [&] {
        if (++refreshes == 2)
            m_key.consumed += kSpentElsewhere;
    };
    RunCryptBatch(CryptCommandTable(CryptCommand::EncryptFiles), DefaultBatchSettings(false), m_key, ui, ui);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(m_key.consumed, 2 * PadUse(100) + kSpentElsewhere);

    // The second file took its pad from behind what the other instance spent.
    KeyRecord expectedKey = m_key;
    // Encrypting b alone from where the batch should have started, after a's use plus the other
    // instance's, must give identical bytes.
    expectedKey.consumed = PadUse(100) + kSpentElsewhere;
    ASSERT_TRUE(EncryptFile(Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, second, file("expected.qmk"),
                            expectedKey));
    EXPECT_EQ(readFile(second + ".qmk"), readFile(file("expected.qmk")));
}

// Spent pad in what a file would use: the batch says where and stops, for the binary and the
// armored form alike; the files before it are done, the ones after are not touched.
TEST_F(CryptBatchTest, SpentPadStopsTheBatchWithItsPosition)
{
    for (const CryptCommand command : {CryptCommand::EncryptFiles, CryptCommand::EncryptFilesAscii6}) {
        // A fresh key for each command, since the first pass consumed part of it.
        useKey(64 * 1024);
        Bytes pad = readFile(m_key.path);
        // Bytes 20000 up to 22047 are filled with 0xFF, which the batch must refuse as spent pad.
        std::fill(pad.begin() + 20000, pad.begin() + 22048, 0xFF);
        qmtest::writeFile(m_key.path, pad);
        const std::vector<std::string> paths = {makeFile("a", 100, 1), makeFile("b", 9000, 2), makeFile("c", 50, 3)};
        const std::string suffix = CryptCommandTable(command).ascii6 ? ".asc" : ".qmk";
        FakeLedgerBatchUi ui;
        ui.files = paths;
        ui.password = kPassword;
        RunCryptBatch(CryptCommandTable(command), DefaultBatchSettings(false), m_key, ui, ui);
        // The failure names position 20000, where the filled range begins, and there is no
        // question whether to go on, only the stop.
        EXPECT_EQ(ui.failures, std::vector<std::string>{"#11103(20000)"});
        EXPECT_TRUE(ui.questions.empty()) << "no question whether to go on";
        EXPECT_TRUE(ui.cancelled());
        EXPECT_TRUE(std::filesystem::exists(paths[0] + suffix));
        EXPECT_FALSE(std::filesystem::exists(paths[2] + suffix));
        // Consumption moves only up to the window holding the spent pad: a's full use plus one
        // block.
        EXPECT_EQ(m_key.consumed, PadUse(100) + kCipherBlock) << "up to the window that held the spent pad";
        EXPECT_GE(ui.saves, 1);
        // Removes the plain and cipher files so that the next command starts without outputs
        // already in place.
        for (const std::string& path : paths) {
            std::filesystem::remove(path);
            std::filesystem::remove(path + suffix);
        }
    }
}

TEST_F(CryptBatchTest, CancelledDialogsTouchNothing)
{
    const std::string plain = makeFile("a.txt", 10);

    // With no file chosen the batch ends before asking for a password.
    FakeLedgerBatchUi noFiles;
    RunCryptBatch(CryptCommandTable(CryptCommand::EncryptFiles), DefaultBatchSettings(true), m_key, noFiles, noFiles);
    EXPECT_EQ(noFiles.passwordDialogs, 0);

    // Files but no password: the batch ends before the deletion question.
    FakeLedgerBatchUi noPassword;
    noPassword.files = std::vector<std::string>{plain};
    RunCryptBatch(CryptCommandTable(CryptCommand::EncryptFiles), DefaultBatchSettings(true), m_key, noPassword,
                  noPassword);
    EXPECT_TRUE(noPassword.questions.empty());

    for (const FakeLedgerBatchUi* ui : {&noFiles, &noPassword}) {
        EXPECT_TRUE(ui->batches.empty());
        EXPECT_FALSE(ui->cancelled());
        EXPECT_EQ(ui->saves, 0);
    }
    // Neither run wrote an output or moved the key.
    EXPECT_FALSE(exists("a.txt.qmk"));
    EXPECT_EQ(m_key.consumed, 0u);
}

} // namespace
