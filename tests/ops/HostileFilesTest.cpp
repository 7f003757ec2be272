// The file commands meeting what a careless user or a local attacker leaves in their way: links
// planted at output names, disks that fill up, sources that are no files, sources with other
// names, and cipher files opened with the wrong password.

#include "armor/Ascii6File.h"
#include "engine/Encrypt.h"
#include "files/ConvertBatch.h"
#include "files/CryptFileArmored.h"
#include "hooks/FaultInjection.h"
#include "ops/CryptBatch.h"

#include "files/BatchFixture.h"
#include "ops/FakeLedgerBatchUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qm;
using qmtest::Bytes;
using qmtest::FakeLedgerBatchUi;
using qmtest::Listing;
using qmtest::readFile;
using qmtest::writeFile;

// The same password encrypts the prepared sources and is given to every batch prompt, so
// decryption succeeds unless a test swaps it.
constexpr char kPassword[] = "Geheim 123";
constexpr std::size_t kPlainSize = 20000;

// Output names in kOperations follow from these fields: encryption appends ".qmk" or ".asc",
// decryption and decoding strip the suffix and prefix "~". deleteSources maps to 1 or 0; consume
// goes to ConsumeKey unchanged.
BatchSettings Settings(bool deleteSources, int consume = 0)
{
    BatchSettings settings;
    settings.CipherSuffix = ".qmk";
    settings.AsciiSuffix = ".asc";
    settings.DecodePrefix = "~";
    settings.ConsumeKey = consume;
    settings.DeleteafterOperation = deleteSources ? 1 : 0;
    return settings;
}

// One of the six file commands, with the source it reads and the output it writes.
struct Operation {
    const char* name;
    // Empty for conversions, which then run in the given direction.
    std::optional<CryptCommand> crypt; // nothing: a conversion
    // Only read when crypt is empty; crypt commands leave it value-initialised.
    ConvertDirection direction;
    const char* source;
    const char* output;
};

// One entry per file command; the name becomes the suffix of each instantiated test.
const Operation kOperations[] = {
    {"Encrypt", CryptCommand::EncryptFiles, {}, "doc.txt", "doc.txt.qmk"},
    {"Decrypt", CryptCommand::DecryptFiles, {}, "doc.txt.qmk", "~doc.txt"},
    {"EncryptArmored", CryptCommand::EncryptFilesAscii6, {}, "doc.txt", "doc.txt.asc"},
    {"DecryptArmored", CryptCommand::DecryptFilesAscii6, {}, "doc.txt.asc", "~doc.txt"},
    {"Encode", std::nullopt, ConvertDirection::ToAscii6, "doc.txt", "doc.txt.asc"},
    {"Decode", std::nullopt, ConvertDirection::FromAscii6, "doc.txt.asc", "~doc.txt"},
};

class HostileFiles : public qmtest::BatchFixture, public ::testing::WithParamInterface<Operation> {
protected:
    // The plaintext of doc.txt, kept because decrypting sources remove doc.txt before the command
    // runs.
    Bytes m_plain;

    // doc.txt and, for the commands that read one, its cipher file made beforehand.
    void prepareSource()
    {
        m_plain = readFile(makeFile("doc.txt", kPlainSize, 4));
        const Operation& op = GetParam();
        // Prepared on a copy, so m_key's consumed count stays as the fixture left it; the refusal
        // test relies on it staying 0.
        KeyRecord key = m_key;
        bool prepared = true;
        if (op.crypt == CryptCommand::DecryptFiles)
            prepared = EncryptFile(Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, file("doc.txt"),
                                   file("doc.txt.qmk"), key);
        else if (op.crypt == CryptCommand::DecryptFilesAscii6)
            prepared = CryptFileArmored(Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, file("doc.txt"),
                                        file("doc.txt.asc"), key);
        else if (op.direction == ConvertDirection::FromAscii6 && !op.crypt)
            prepared = Ascii6EncodeFile(file("doc.txt"), file("doc.txt.asc"));
        ASSERT_TRUE(prepared);
        // Only the command's own source is left, so an output or refusal cannot involve the
        // plaintext file by accident.
        if (std::string(op.source) != "doc.txt")
            fs::remove(file("doc.txt"));
    }

    // Crypt commands take the key and get the fake UI in both UI roles; conversions take no key at
    // all.
    void run(FakeLedgerBatchUi& ui, const std::string& source, const BatchSettings& settings)
    {
        const Operation& op = GetParam();
        ui.files = std::vector<std::string>{source};
        ui.password = kPassword;
        if (op.crypt)
            RunCryptBatch(CryptCommandTable(*op.crypt), settings, m_key, ui, ui);
        else
            RunConvertBatch(op.direction, settings, ui);
    }

    // lstat reports the link itself rather than its target; the mask keeps permission and set-id
    // bits. If lstat fails, the zeroed struct gives 0.
    static unsigned modeOf(const std::string& path)
    {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
};

// A link at the output name points to a victim file; the command must replace the link with a
// regular 0600 file without asking and without writing through it.
TEST_P(HostileFiles, PlantedLinkAtTheOutputIsReplacedAndTheOutputIsPrivate)
{
    prepareSource();
    const Bytes victim = qmtest::PatternBytes(300, 9);
    writeFile(file("victim"), victim);
    ASSERT_EQ(::symlink(file("victim").c_str(), file(GetParam().output).c_str()), 0);

    FakeLedgerBatchUi ui;
    run(ui, file(GetParam().source), Settings(false));

    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(readFile(file("victim")), victim);
    EXPECT_FALSE(fs::is_symlink(file(GetParam().output)));
    EXPECT_EQ(modeOf(file(GetParam().output)), 0600u);
    // Only outputs starting with "~" are decrypted or decoded plaintext; encrypted outputs cannot
    // be compared with m_plain.
    if (GetParam().output[0] == '~') {
        EXPECT_EQ(readFile(file(GetParam().output)), m_plain);
    }
}

TEST_P(HostileFiles, FailureAfterAPartialWriteLeavesTheExistingOutputByteForByte)
{
    prepareSource();
    const Bytes existing = qmtest::PatternBytes(50000, 8);
    // A prefilled output that a failed run must not touch, larger than the plaintext so truncation
    // would show.
    writeFile(file(GetParam().output), existing);
    // The listing before the runs proves afterwards that no temporary file is left beside the
    // output.
    const auto before = Listing(m_dir.path());
    // Budgets make the write fail at once, after a few bytes and partway through the output.
    for (const std::int64_t budget : {std::int64_t{0}, std::int64_t{10}, std::int64_t{9000}}) {
        SCOPED_TRACE(budget);
        FakeLedgerBatchUi ui;
        {
            // The fault applies only to paths containing the output name and lasts for this block;
            // WriteFaultHits is read inside it to prove the fault actually fired.
            const ScopedWriteFault fault({.bytesBeforeFailure = budget, .pathContains = GetParam().output});
            // Deletion is on, so the source still existing afterwards shows that a failed run
            // keeps it.
            run(ui, file(GetParam().source), Settings(true));
            EXPECT_GT(WriteFaultHits(), 0);
        }
        ASSERT_EQ(ui.questions.size(), 2u); // the deletion, then whether to go on after the failure
        EXPECT_EQ(ui.questions[1], FakeLedgerBatchUi::Text(Str::ContinueAfterError, file(GetParam().source)));
        EXPECT_EQ(readFile(file(GetParam().output)), existing);
        EXPECT_TRUE(exists(GetParam().source));
        EXPECT_EQ(Listing(m_dir.path()), before) << "no temporary is left";
    }
}

// Opening a pipe for reading waits for a writer; the commands must refuse it without opening it.
TEST_P(HostileFiles, SourcesThatAreNoRegularFileAreRefusedWithoutHanging)
{
    // Each kind replaces the source path; remove_all clears whatever the previous pass left there,
    // a fifo or a folder.
    for (const std::string kind : {"fifo", "folder"}) {
        SCOPED_TRACE(kind);
        const std::string source = file(GetParam().source);
        fs::remove_all(source);
        if (kind == "fifo")
            ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
        else
            fs::create_directory(source);

        FakeLedgerBatchUi ui;
        // Runs on another thread so a blocking open shows up as a timeout instead of hanging the
        // test.
        auto done = std::async(std::launch::async, [&] { run(ui, source, Settings(false)); });
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the command blocked on the source";
            ::close(::open(source.c_str(), O_WRONLY | O_NONBLOCK)); // releases it
        }
        // Waits for the run and rethrows anything it threw.
        done.get();
        // The refusal must be the only question; no deletion question is asked for a refused
        // source.
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.questions[0], FakeLedgerBatchUi::Text(Str::NotRegularFile, source));
        EXPECT_FALSE(exists(GetParam().output));
        // The key must not be reserved before the source is checked, so consumed stays at the
        // fixture's 0.
        EXPECT_EQ(m_key.consumed, 0u) << "no pad reserved for a refused source";
    }
}

// One instance per kOperations entry, named by Operation::name.
INSTANTIATE_TEST_SUITE_P(Commands, HostileFiles, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

class HostileSources : public qmtest::BatchFixture {};

// Overwriting a link's target or a file with other names would destroy data the user still sees
// elsewhere; such sources are kept and the user is told why. An ordinary source still goes.
TEST_F(HostileSources, LinkedSourcesAreKeptUnderDeletion)
{
    // link.txt is a symbolic link to target.txt, linked.txt has a second name other-name.txt, and
    // plain.txt is ordinary.
    const Bytes target = readFile(makeFile("target.txt", 500, 1));
    ASSERT_EQ(::symlink(file("target.txt").c_str(), file("link.txt").c_str()), 0);
    const Bytes linked = readFile(makeFile("linked.txt", 600, 2));
    ASSERT_EQ(::link(file("linked.txt").c_str(), file("other-name.txt").c_str()), 0);
    makeFile("plain.txt", 700, 3);

    for (const bool armored : {false, true}) {
        SCOPED_TRACE(armored);
        FakeLedgerBatchUi ui;
        ui.files = std::vector<std::string>{file("link.txt"), file("linked.txt"), file("plain.txt")};
        ui.password = kPassword;
        // One yes, taken by the deletion question.
        ui.answers = {true};
        RunCryptBatch(CryptCommandTable(armored ? CryptCommand::EncryptFilesAscii6 : CryptCommand::EncryptFiles),
                      Settings(true), m_key, ui, ui);
        // Warnings come in the order of the selected files; plain.txt gives none.
        const std::vector<std::string> expected = {
            FakeLedgerBatchUi::Text(Str::SourceIsLink, file("link.txt")),
            FakeLedgerBatchUi::Text(Str::SourceHardLinked, file("linked.txt")),
        };
        EXPECT_EQ(ui.warnings, expected);
        EXPECT_TRUE(fs::is_symlink(file("link.txt")));
        EXPECT_EQ(readFile(file("target.txt")), target);
        EXPECT_EQ(readFile(file("linked.txt")), linked);
        EXPECT_EQ(readFile(file("other-name.txt")), linked);
        // plain.txt, the only ordinary source, is deleted after encryption.
        EXPECT_FALSE(exists("plain.txt"));
        // The linked source is still encrypted; only its deletion is refused.
        EXPECT_TRUE(exists(armored ? "link.txt.asc" : "link.txt.qmk"));
        // Recreated so the armored pass has an ordinary source to delete again.
        makeFile("plain.txt", 700, 3);
    }
}

// A header that points beyond the key's end means another password or key. The user is asked
// first; declining writes nothing, and a run against the warning erases no pad and keeps the
// cipher file even with deletion and consumption on.
TEST_F(HostileSources, HeaderBeyondTheKeyAsksBeforeDecrypting)
{
    // Differs from kPassword by one character.
    constexpr char kWrong[] = "Geheim 124";
    const Bytes plain = readFile(makeFile("doc.txt", 3000, 5));
    KeyRecord key = m_key;
    // Both cipher forms come from the same plaintext and password, on a key copy so m_key is
    // unchanged.
    ASSERT_TRUE(EncryptFile(Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, file("doc.txt"),
                            file("doc.txt.qmk"), key));
    ASSERT_TRUE(CryptFileArmored(Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, file("doc.txt"),
                                 file("doc.txt.asc"), key));
    // The assertions make sure the wrong password really gives an offset at or past the key's size
    // and the right one below it; otherwise the cases would test nothing.
    const Bytes header = readFile(file("doc.txt.qmk"));
    ASSERT_GE(HeaderKeyOffset(kWrong, qm::kBuiltInParameters, header.data()), m_key.size)
        << "pick another wrong password";
    ASSERT_LT(HeaderKeyOffset(kPassword, qm::kBuiltInParameters, header.data()), m_key.size);
    // Pad bytes before any run, to show that no case under doubt erases them.
    const Bytes pad = readFile(m_key.path);

    // The right-password case must come last: it deletes doc.txt.qmk, which the earlier cases
    // read.
    const struct {
        const char* name;
        CryptCommand command;
        const char* source;
        const char* password;
        // Taken in order by the questions asked.
        std::deque<bool> answers; // deletion, then the doubt
        bool asked;
        bool written;
        bool sourceKept;
    } cases[] = {
        {"declined", CryptCommand::DecryptFiles, "doc.txt.qmk", kWrong, {true, false}, true, false, true},
        {"forced", CryptCommand::DecryptFiles, "doc.txt.qmk", kWrong, {true, true}, true, true, true},
        {"armored declined", CryptCommand::DecryptFilesAscii6, "doc.txt.asc", kWrong, {true, false}, true, false, true},
        {"armored forced", CryptCommand::DecryptFilesAscii6, "doc.txt.asc", kWrong, {true, true}, true, true, true},
        {"right password", CryptCommand::DecryptFiles, "doc.txt.qmk", kPassword, {true}, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's output so exists reflects this case alone.
        fs::remove(file("~doc.txt"));
        const Bytes cipher = readFile(file(c.source));
        FakeLedgerBatchUi ui;
        ui.files = std::vector<std::string>{file(c.source)};
        ui.password = c.password;
        ui.answers = c.answers;
        // Deletion and consumption are both on, so keeping the source and pad under doubt is shown
        // despite them.
        RunCryptBatch(CryptCommandTable(c.command), Settings(true, 1), m_key, ui, ui);

        const std::string doubt = "doubt(" + file(c.source) + ")";
        // Asked means exactly two questions, the second being the doubt; the right-password case
        // asks only about deletion.
        EXPECT_EQ(ui.questions.size() == 2 && ui.questions[1] == doubt, c.asked);
        EXPECT_EQ(exists("~doc.txt"), c.written);
        EXPECT_EQ(exists(c.source), c.sourceKept);
        if (c.sourceKept) {
            EXPECT_EQ(readFile(file(c.source)), cipher);
            EXPECT_EQ(readFile(m_key.path), pad) << "no pad erased";
        } else {
            EXPECT_EQ(readFile(file("~doc.txt")), plain);
        }
        // Declining the doubt skips this file without cancelling the batch.
        EXPECT_FALSE(ui.cancelled());
    }
}

} // namespace
