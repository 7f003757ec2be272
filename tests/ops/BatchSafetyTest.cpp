// Batches that cannot lose a file: each file taken once by identity, no output over a key on
// record, plain-form files where authentication is asked for, questions in the batch's order,
// and what a batch needs checked before it asks anything.

#include "engine/Encrypt.h"
#include "files/BatchFixture.h"
#include "files/ConvertBatch.h"
#include "ops/CryptBatch.h"
#include "ops/FakeLedgerBatchUi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <unistd.h>

namespace {

using namespace qm;
using qmtest::BatchFixture;
using qmtest::Bytes;
using qmtest::FakeLedgerBatchUi;
using qmtest::readFile;
namespace fs = std::filesystem;

constexpr char kPassword[] = "Geheim 123";

BatchSettings Settings(bool deleteAfterOperation)
{
    BatchSettings settings;
    settings.CipherSuffix = ".qmk";
    settings.AsciiSuffix = ".asc";
    settings.DecodePrefix = "~";
    settings.DeleteafterOperation = deleteAfterOperation ? 1 : 0;
    settings.Jobs = 0; // one worker a core, as the programs ask
    return settings;
}

class BatchSafety : public BatchFixture {
protected:
    FakeLedgerBatchUi run(CryptCommand command, const BatchSettings& settings, const std::vector<std::string>& files,
                          std::deque<bool> answers = {})
    {
        FakeLedgerBatchUi ui;
        ui.files = files;
        ui.password = kPassword;
        ui.answers = std::move(answers);
        RunCryptBatch(CryptCommandTable(command), settings, m_key, ui, ui);
        return ui;
    }
};

// The same file named by another spelling and through a link, with deletion on and the default
// workers: taken once, the repeats told, and the file's data never lost, in both directions.
TEST_F(BatchSafety, AFileNamedTwiceIsTakenOnceAndNeverLost)
{
    useKey(4 << 20);
    const std::string big = makeFile("a.bin", 1 << 20, 3);
    const Bytes original = readFile(big);
    const std::string small = makeFile("small.bin", 100, 4);
    fs::create_symlink(big, file("link.bin"));
    const std::string again = file("sub/../a.bin");
    fs::create_directory(file("sub"));

    FakeLedgerBatchUi encrypting =
        run(CryptCommand::EncryptFiles, Settings(true), {big, small, again, file("link.bin")}, {true});
    EXPECT_EQ(encrypting.started, (std::vector<std::string>{big, small}));
    ASSERT_EQ(encrypting.summaries.size(), 1u);
    ASSERT_EQ(encrypting.summaries[0].repeated.size(), 2u);
    EXPECT_EQ(encrypting.summaries[0].repeated[0].path, again);
    EXPECT_EQ(encrypting.summaries[0].repeated[0].first, big);
    EXPECT_EQ(encrypting.summaries[0].written, 2);
    EXPECT_FALSE(exists("a.bin"));

    FakeLedgerBatchUi decrypting = run(CryptCommand::DecryptFiles, Settings(true),
                                       {big + ".qmk", small + ".qmk", file("sub/../a.bin.qmk")}, {true});
    EXPECT_EQ(decrypting.summaries[0].repeated.size(), 1u);
    EXPECT_EQ(readFile(file("~a.bin")), original);
    EXPECT_FALSE(exists("a.bin.qmk"));
}

// One file's output must not be another file of the batch, which an item may still read: encrypting
// "x" and "x.qmk" together refuses the first (its output is the second's source).
TEST_F(BatchSafety, AnOutputOverAnotherFileOfTheBatchIsRefused)
{
    const std::string x = makeFile("x", 100, 1);
    const std::string xq = makeFile("x.qmk", 200, 2);
    const Bytes second = readFile(xq);
    const FakeLedgerBatchUi ui = run(CryptCommand::EncryptFiles, Settings(false), {x, xq}, {true});
    EXPECT_EQ(ui.questions, std::vector<std::string>{"#10054(" + x + ")"});
    EXPECT_TRUE(exists("x.qmk.qmk"));
    EXPECT_EQ(readFile(xq), second);
}

// Two files whose outputs take one name ("a.qmk" and "a.QMK" both decrypt to "~a"): the later
// one is refused, so that its output never replaces the earlier one's after that source went, one
// file after the other and side by side.
TEST_F(BatchSafety, AnOutputOverAnEarlierFilesOutputIsRefused)
{
    useKey(1 << 20);
    const Bytes first = readFile(makeFile("a", 300000, 1));
    KeyRecord key = m_key;
    ASSERT_TRUE(EncryptFile(Direction::Encrypt, false, kPassword, kBuiltInParameters, file("a"), file("a.qmk"), key));
    makeFile("A", 200, 2);
    ASSERT_TRUE(EncryptFile(Direction::Encrypt, false, kPassword, kBuiltInParameters, file("A"), file("a.QMK"), key));
    const Bytes second = readFile(file("a.QMK"));
    const Bytes firstCipher = readFile(file("a.qmk"));
    for (const std::int32_t jobs : {1, 0}) {
        SCOPED_TRACE(jobs);
        qmtest::writeFile(file("a.qmk"), firstCipher);
        fs::remove(file("~a"));
        BatchSettings settings = Settings(true);
        settings.Jobs = jobs;
        const FakeLedgerBatchUi ui =
            run(CryptCommand::DecryptFiles, settings, {file("a.qmk"), file("a.QMK")}, {true, false});
        EXPECT_EQ(ui.questions, (std::vector<std::string>{"delete(2)", "#10054(" + file("a.QMK") + ")"}));
        EXPECT_EQ(readFile(file("~a")), first);
        EXPECT_FALSE(exists("a.qmk"));
        EXPECT_EQ(readFile(file("a.QMK")), second);
    }
}

// A source goes only while its output is the file its run wrote: replaced, cut or removed in
// between (here when the run's end is announced), the source stays and the person is told.
TEST_F(BatchSafety, ASourceIsDeletedOnlyWhileItsOwnOutputIsInPlace)
{
    struct ChangingUi : FakeLedgerBatchUi {
        std::function<void()> change;
        void fileEnded(std::size_t index, FileEnd end) override
        {
            FakeLedgerBatchUi::fileEnded(index, end);
            if (change)
                change();
        }
    };
    const std::string input = makeFile("doc", 50000, 3);
    const Bytes plain = readFile(input);
    const std::string output = input + ".qmk";
    const struct {
        const char* name;
        std::function<void()> change;
        bool kept;
    } cases[] = {
        {"untouched", nullptr, false},
        {"replaced",
         [&] {
             qmtest::writeFile(output + ".other", Bytes(50004, 1));
             fs::rename(output + ".other", output);
         },
         true},
        {"cut", [&] { fs::resize_file(output, 100); }, true},
        {"removed", [&] { fs::remove(output); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qmtest::writeFile(input, plain);
        ChangingUi ui;
        ui.files = std::vector<std::string>{input};
        ui.password = kPassword;
        ui.answers = {true};
        ui.change = c.change;
        RunCryptBatch(CryptCommandTable(CryptCommand::EncryptFiles), Settings(true), m_key, ui, ui);
        EXPECT_EQ(ui.warnings, c.kept ? std::vector<std::string>{"#11128(" + input + ")"} : std::vector<std::string>{});
        EXPECT_EQ(exists("doc"), c.kept);
    }
}

// A cipher file that grows after its range went on record (still being written, or appended to)
// is not decrypted: its decryption would read pad beyond the record, which a reply could take.
TEST_F(BatchSafety, ACipherFileThatGrowsAfterItsRecordIsNotDecrypted)
{
    struct Form {
        CryptCommand encrypt;
        CryptCommand decrypt;
        bool authenticated;
        const char* suffix;
    };
    for (const Form form : {Form{CryptCommand::EncryptFiles, CryptCommand::DecryptFiles, false, ".qmk"},
                            Form{CryptCommand::EncryptFilesAscii6, CryptCommand::DecryptFilesAscii6, true, ".asc"}}) {
        SCOPED_TRACE(form.suffix);
        fs::remove(file("~doc"));
        const std::string doc = makeFile("doc", 20000, 5);
        BatchSettings settings = Settings(false);
        settings.Authenticate = form.authenticated ? 1 : 0;
        ASSERT_EQ(run(form.encrypt, settings, {doc}).summaries.at(0).written, 1);
        const std::string cipher = doc + form.suffix;

        FakeLedgerBatchUi ui;
        ui.files = std::vector<std::string>{cipher};
        ui.password = kPassword;
        ui.onRecord = [&] { // the file doubles: its text again behind it
            Bytes grown = readFile(cipher);
            const Bytes before = grown;
            grown.insert(grown.end(), before.begin(), before.end());
            qmtest::writeFile(cipher, grown);
        };
        RunCryptBatch(CryptCommandTable(form.decrypt), settings, m_key, ui, ui);
        EXPECT_FALSE(exists("~doc"));
        std::string told;
        for (const std::string& text : ui.failures)
            told += text;
        for (const std::string& text : ui.questions)
            told += text;
        EXPECT_NE(told.find("#11106"), std::string::npos) << "not told that the file grew: " << told;
    }
}

// A key on record in the user's ledger but in no history of this settings file is no output's
// target either, found as a file.
TEST_F(BatchSafety, AnOutputOverAKeyOnRecordIsRefused)
{
    const std::string other = makeFile("pad.pad", 5000, 9);
    const Bytes pad = readFile(other);
    const std::string input = makeFile("pad", 100, 2);
    BatchSettings settings = Settings(false);
    settings.CipherSuffix = ".pad";
    FakeLedgerBatchUi ui;
    ui.files = std::vector<std::string>{input};
    ui.password = kPassword;
    ui.recordedKeys = {other};
    RunCryptBatch(CryptCommandTable(CryptCommand::EncryptFiles), settings, m_key, ui, ui);
    EXPECT_EQ(ui.questions, std::vector<std::string>{"#10054(" + input + ")"});
    EXPECT_TRUE(ui.reservations.empty());
    EXPECT_EQ(readFile(other), pad);
}

// With Authenticate on, a plain-form cipher file is decrypted but not authenticated: its pad is
// erased and its source deleted only when the person says so; without anything to confirm it
// is only said. Authenticate off changes nothing.
TEST_F(BatchSafety, APlainFormFileUnderAuthenticationKeepsSourceAndPadUnlessConfirmed)
{
    const Bytes plain = readFile(makeFile("doc.txt", 3000, 5));
    KeyRecord key = m_key;
    ASSERT_TRUE(EncryptFile(Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, file("doc.txt"),
                            file("doc.txt.qmk"), key));
    const Bytes cipher = readFile(file("doc.txt.qmk"));
    const Bytes pad = readFile(m_key.path);
    const struct {
        const char* name;
        bool authenticate;
        bool consumeAndDelete;
        std::deque<bool> answers; // deletion, then the plain form
        std::vector<std::string> questions;
        std::vector<std::string> warnings;
        bool kept;
    } cases[] = {
        {"declined", true, true, {true, false}, {"delete(1)", "plain(" + file("doc.txt.qmk") + ")"}, {}, true},
        {"confirmed", true, true, {true, true}, {"delete(1)", "plain(" + file("doc.txt.qmk") + ")"}, {}, false},
        {"nothing to confirm", true, false, {}, {}, {"#11122(" + file("doc.txt.qmk") + ")"}, true},
        {"authentication off", false, true, {true}, {"delete(1)"}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qmtest::writeFile(file("doc.txt.qmk"), cipher);
        qmtest::writeFile(m_key.path, pad);
        fs::remove(file("~doc.txt"));
        BatchSettings settings = Settings(c.consumeAndDelete);
        settings.ConsumeKey = c.consumeAndDelete ? 1 : 0;
        settings.Authenticate = c.authenticate ? 1 : 0;
        const FakeLedgerBatchUi ui = run(CryptCommand::DecryptFiles, settings, {file("doc.txt.qmk")}, c.answers);
        EXPECT_EQ(readFile(file("~doc.txt")), plain);
        EXPECT_EQ(ui.questions, c.questions);
        EXPECT_EQ(ui.warnings, c.warnings);
        EXPECT_EQ(exists("doc.txt.qmk"), c.kept);
        EXPECT_EQ(readFile(m_key.path) == pad, c.kept) << "pad erased only when allowed";
        EXPECT_EQ(ui.summaries[0].unauthenticated, c.authenticate ? 1 : 0);
    }
}

// Side by side, a later file's question before its run waits for an earlier file's question
// after its run: the person answers in the batch's order.
TEST_F(BatchSafety, QuestionsComeInTheBatchsOrder)
{
    useKey(256 * 1024);
    // The first file decrypts but cannot be written (its output is a folder): a failure question
    // after its run. The second lies beyond the key: a question before its run.
    KeyRecord key = m_key;
    ASSERT_TRUE(EncryptFile(Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, makeFile("first", 200000, 1),
                            file("first.qmk"), key));
    fs::create_directory(file("~first"));
    KeyRecord larger;
    larger.path = makeFile("larger.pad", 512 * 1024, 7);
    larger.size = 512 * 1024;
    larger.consumed = 300 * 1024;
    ASSERT_TRUE(EncryptFile(Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, makeFile("second", 100, 2),
                            file("second.qmk"), larger));

    const FakeLedgerBatchUi ui =
        run(CryptCommand::DecryptFiles, Settings(false), {file("first.qmk"), file("second.qmk")}, {true, false});
    EXPECT_EQ(ui.questions,
              (std::vector<std::string>{"#10054(" + file("first.qmk") + ")", "doubt(" + file("second.qmk") + ")"}));
}

// No key, a key too short for the first file and an output folder that cannot be written are
// said before the password is asked for.
TEST_F(BatchSafety, WhatTheBatchNeedsIsCheckedBeforeThePassword)
{
    const std::string input = makeFile("a.txt", 5000, 1);
    KeyRecord noKey;
    const struct {
        const char* name;
        KeyRecord* key;
        std::uint32_t keySize; // 0: as it is
        std::vector<std::int64_t> shortages;
    } cases[] = {
        {"no key", &noKey, 0, {5000}},
        {"key too short", &m_key, 4000, {5000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keySize)
            useKey(c.keySize);
        FakeLedgerBatchUi ui;
        ui.files = std::vector<std::string>{input};
        ui.password = kPassword;
        RunCryptBatch(CryptCommandTable(CryptCommand::EncryptFiles), Settings(false), *c.key, ui, ui);
        EXPECT_EQ(ui.shortagesShown, c.shortages);
        EXPECT_EQ(ui.passwordDialogs, 0);
        EXPECT_TRUE(ui.batches.empty());
    }

    useKey(64 * 1024);
    fs::create_directory(file("locked"));
    const std::string locked = makeFile("locked/b.txt", 100, 2);
    fs::permissions(file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(file("locked").c_str(), W_OK) == 0)
        GTEST_SKIP() << "file permissions do not bind this user";
    FakeLedgerBatchUi ui;
    ui.files = std::vector<std::string>{locked};
    ui.password = kPassword;
    RunCryptBatch(CryptCommandTable(CryptCommand::EncryptFiles), Settings(false), m_key, ui, ui);
    EXPECT_EQ(ui.refusals, (std::vector<Message>{{Str::OutputFolderUnwritable, file("locked")}}));
    EXPECT_EQ(ui.passwordDialogs, 0);
    fs::permissions(file("locked"), fs::perms::owner_all);
}

} // namespace
