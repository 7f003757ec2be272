// The ledger in the orders people produce: a reply after a message read out of order, the same
// message decrypted twice, two people who wrote at the same moment, a key used only for reading,
// halves and a growing key, and state files that are not what they should be.

#include "armor/Ascii6Text.h"
#include "engine/Encrypt.h"
#include "ops/KeyHistory.h"
#include "ops/KeySession.h"
#include "ops/PadRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "support/TempDir.h"

namespace {

using namespace qm;

// Test double for the session's UI. Every password prompt is answered with "pw", the same password
// OffsetOf uses to read headers. Shortages and unsaved settings are ignored, and the doubt
// question is answered no. Each ledger refusal is appended to refusals, so a test can count them
// and check the id and argument of the first.
class RecordingUi : public TextCryptUi {
public:
    std::optional<std::string_view> askPassword(bool) override { return std::string_view("pw"); }
    void discardPassword() override {}
    void reportShortage(std::int64_t, const KeyRecord&) override {}
    void reportLedgerRefusal(const PadFaultMessage& message) override { refusals.push_back(message); }
    void reportSettingsNotSaved(const std::string&) override {}
    bool decryptDespiteDoubt() override { return false; }
    std::vector<PadFaultMessage> refusals;
};

// One person: a home with settings and record, a copy of the pad made current.
struct Person {
    // `settings` is declared before `session`, so it is already constructed when the initializer
    // list passes it to the session. The state folder is created before any record work. Settings
    // are loaded inside the scope on this person's state folder, and ConsumeKey is set before
    // UseKeyFile makes the pad current.
    Person(const std::string& home, const std::string& padText, bool consume)
        : home(home), session(settings, home + "/quillmark.INI")
    {
        std::filesystem::create_directories(home + "/state");
        qmtest::writeFile(pad(), padText);
        // Held while settings are loaded and the key is made current, so whatever the calls read
        // or write for the pad record goes to this person's own state folder, not the other
        // person's.
        const PadRecordFolderScope at(state());
        LoadSettings(settings, session.settingsPath());
        settings.ConsumeKey = consume ? 1 : 0;
        EXPECT_TRUE(UseKeyFile(settings, pad()));
    }
    std::string pad() const { return home + "/k.pad"; }
    std::string state() const { return home + "/state"; }
    // Encrypts `length` copies of `fill` and expects Done. It returns the armored cipher text, so
    // callers can hand it straight to decrypt or OffsetOf.
    std::string encrypt(std::size_t length, char fill = 'm')
    {
        const PadRecordFolderScope at(state());
        std::string cipher;
        EXPECT_EQ(session.encryptText(std::string(length, fill), ui, cipher, false).result, TextResult::Done);
        return cipher;
    }
    // The cipher text is armored, so it is decoded before the session sees it. The outcome is
    // returned unchecked, because several tests expect a failure here.
    TextOutcome decrypt(const std::string& cipher, std::string& plain)
    {
        const PadRecordFolderScope at(state());
        return session.decryptText(Ascii6DecodeText(cipher), ui, plain);
    }
    std::string home;
    Settings settings;
    KeySession session;
    RecordingUi ui;
};

// Reads the pad offset a message starts at from its header. This uses the same password and
// parameters as the encryption, so the offset reported is where that message's pad begins.
std::uint32_t OffsetOf(const std::string& cipherText)
{
    return HeaderKeyOffset("pw", qm::kBuiltInParameters, Ascii6DecodeText(cipherText).data());
}

// Makes a pad from a fixed formula, so every run gets the same bytes. Because of `% 251` each byte
// is at most 250 and never 0xFF, the value an erased run is made of (see
// PadErasedOutsideTheRecordIsRefusedToo). For example, i = 7 gives (917 + 1) % 251 = 165.
std::string RandomPad(std::size_t size)
{
    std::string pad(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        pad[i] = static_cast<char>((i * 131 + i / 7) % 251);
    return pad;
}

// Two people sharing one pad, each with a separate home inside one temporary folder. Members are
// built in declaration order: `dir` exists before `pad`, and both exist before `anna` and `bob`
// use them. The default size is 65536 bytes.
struct Pair {
    Pair(bool consume, std::size_t size = 1 << 16)
        : pad(RandomPad(size)), anna(dir.file("anna"), pad, consume), bob(dir.file("bob"), pad, consume)
    {
    }
    qmtest::TempDir dir;
    std::string pad;
    Person anna;
    Person bob;
};

// Anna's messages take pad 0–199 and 200–223. Bob reads only the second, so 0–199 may still hold a
// message he has not read. His reply must start at 224 or later, never in that gap. After the
// reply, Bob's next start is 224 + 15 = 239, and Anna's rises to 239 once she reads the reply.
TEST(LedgerOrders, AReplyAfterAMessageReadOutOfOrderStartsBehindIt)
{
    Pair two(true);
    const std::string m1 = two.anna.encrypt(200);
    const std::string m2 = two.anna.encrypt(24);
    std::string plain;
    ASSERT_EQ(two.bob.decrypt(m2, plain).result, TextResult::Done); // m1 is late
    const std::string reply = two.bob.encrypt(15);
    EXPECT_GE(OffsetOf(reply), 224u) << "the reply lands on the pad of the message not read yet";
    // The key box shows what `keys` shows: where the next encryption starts.
    EXPECT_EQ(two.bob.settings.keys[0].consumed, 239u);
    ASSERT_EQ(two.anna.decrypt(reply, plain).result, TextResult::Done);
    EXPECT_EQ(plain, std::string(15, 'm'));
    EXPECT_EQ(two.anna.settings.keys[0].consumed, 239u) << "raised after the decryption";
}

TEST(LedgerOrders, AMessageDecryptedTwiceWithConsumptionIsRefusedNotGuessed)
{
    // Runs the same steps with consumption on and off. Only with consumption does a second reading
    // meet erased pad.
    for (const bool consume : {true, false}) {
        Pair two(consume);
        const std::string message = two.anna.encrypt(40);
        std::string first;
        ASSERT_EQ(two.bob.decrypt(message, first).result, TextResult::Done);
        std::string second = "kept";
        const TextOutcome again = two.bob.decrypt(message, second);
        if (!consume) {
            EXPECT_EQ(again.result, TextResult::Done);
            EXPECT_EQ(second, first);
            continue;
        }
        // The refusal leaves the output untouched ("kept") and reports the pad range as inclusive
        // bytes: a 40-byte message at offset 0 is "0-39".
        EXPECT_EQ(again.result, TextResult::Failed);
        EXPECT_EQ(second, "kept");
        ASSERT_EQ(two.bob.ui.refusals.size(), 1u);
        EXPECT_EQ(two.bob.ui.refusals[0].id, Str::PadErased);
        EXPECT_EQ(two.bob.ui.refusals[0].argument, "0-39");
    }
}

TEST(LedgerOrders, PadErasedOutsideTheRecordIsRefusedToo)
{
    Pair two(true);
    const std::string message = two.anna.encrypt(40);
    // Own message read back: its pad was erased by the encryption (a run of 0xFF).
    std::string plain;
    // With consumption on, Anna's own encryption has already erased her copy of this pad. Reading
    // her message back therefore finds erased bytes, even though her record only lists the range
    // as her own encryption.
    EXPECT_EQ(two.anna.decrypt(message, plain).result, TextResult::Failed);
    ASSERT_EQ(two.anna.ui.refusals.size(), 1u);
    EXPECT_EQ(two.anna.ui.refusals[0].id, Str::PadErased);
}

TEST(LedgerOrders, TwoMessagesOnTheSameRangeAreToldApartByTheirBytes)
{
    Pair two(false);
    const std::string mine = two.anna.encrypt(200);
    // Neither person has read anything, so both start at offset 0 and their 200-byte messages
    // cover the same pad 0–199. The assert below confirms the overlap exists before reuse is
    // checked.
    const std::string theirs = two.bob.encrypt(200, 'x'); // both wrote before reading anything
    ASSERT_EQ(OffsetOf(mine), OffsetOf(theirs));
    std::string plain;
    const TextOutcome read = two.anna.decrypt(theirs, plain);
    ASSERT_EQ(read.result, TextResult::Done);
    // Reading the other person's message over pad Anna already encrypted on is reported as reuse
    // of that range, while decryption still succeeds.
    EXPECT_EQ(read.reused, "0-199");
    const TextOutcome back = two.anna.decrypt(mine, plain);
    EXPECT_EQ(back.reused, "") << "one's own message read back is no reuse";
}

TEST(LedgerOrders, AKeyUsedOnlyForReadingIsNeitherMixedNorNormalized)
{
    Pair two(false);
    const std::string message = two.anna.encrypt(24);
    std::string plain;
    ASSERT_EQ(two.bob.decrypt(message, plain).result, TextResult::Done);
    const PadRecordFolderScope at(two.bob.state());
    const std::vector<std::uint8_t> before = qmtest::readFile(two.bob.pad());
    // Bob has only read with this key, and his record holds the range he decrypted. Both
    // refinements are refused as PartlyUsed, and the byte comparison below shows the pad file was
    // not rewritten.
    EXPECT_EQ(two.bob.session.mixKey(two.bob.pad(), [](const MixProgress&) { return false; }).result,
              RefineResult::PartlyUsed);
    EXPECT_EQ(two.bob.session.normalizeKey(two.bob.pad(), [](const EliminationProgress&) { return false; }).result,
              RefineResult::PartlyUsed);
    EXPECT_TRUE(two.bob.session.keyInUse(two.bob.pad()));
    EXPECT_EQ(qmtest::readFile(two.bob.pad()), before);
}

TEST(LedgerOrders, AKeyWithAHalfIsNotExtendedAndShowsItsMiddle)
{
    Pair two(false);
    const PadRecordFolderScope at(two.bob.state());
    // Picking the second half fixes the middle at half of the 65536-byte pad, 32768. The extension
    // attempted next must leave it alone.
    ASSERT_EQ(two.bob.session.chooseHalf(PadHalf::Second).change, HalfChange::Changed);
    qmtest::writeFile(two.dir.file("more"), RandomPad(1 << 16));
    const KeyAssembly extended = two.bob.session.makeKey(true, two.bob.pad(), {"file:" + two.dir.file("more")},
                                                         [](const AssemblyProgress&) { return false; });
    EXPECT_FALSE(extended.written);
    // The extension is not written because a half is chosen. The result reports the fixed middle
    // and the key size as "32768 / 65536", and the file size below is unchanged.
    EXPECT_EQ(extended.halfFixed, std::optional<std::string>("32768 / 65536"));
    EXPECT_EQ(std::filesystem::file_size(two.bob.pad()), 1u << 16);
    // The formatter turns only KeyBoxSecondHalf into " second from "; any other id gives " ? " and
    // would make the label comparison fail. The expected label shows the key with 32 KiB of 64 KiB
    // used (50.00%), followed by the middle.
    const std::vector<std::string> lines = MeasureKeyLabels(two.bob.settings, [](Str id, const std::string& argument) {
        return std::string(id == Str::KeyBoxSecondHalf ? " second from " : " ? ") + argument;
    });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], two.bob.pad() + " (32.0 KB / 64.0 KB, 50.00%) second from 32.0 KB");
}

// A record lost after a decryption leaves the settings' position as the only memory of it; a
// half chosen and lifted again must not lose that too.
TEST(LedgerOrders, AHalfLiftedAgainKeepsThePositionOfARemovedRecord)
{
    Pair two(false);
    const std::string message = two.anna.encrypt(32);
    std::string plain;
    ASSERT_EQ(two.bob.decrypt(message, plain).result, TextResult::Done);
    const PadRecordFolderScope at(two.bob.state());
    // Removes Bob's record after his 32-byte decryption. Only the position kept in his settings
    // still says that pad 0–31 was read.
    std::filesystem::remove(PadRecordPath());
    ASSERT_EQ(two.bob.session.chooseHalf(PadHalf::Second).change, HalfChange::Changed);
    ASSERT_EQ(two.bob.session.chooseHalf(PadHalf::Whole).change, HalfChange::Changed);
    // Choosing the second half and then going back to the whole pad must not reset that position.
    // The reply therefore still starts at 32 or later.
    EXPECT_GE(OffsetOf(two.bob.encrypt(20)), 32u) << "the reply lands on the pad of the message it answers";
}

TEST(LedgerOrders, FilesLargerThanAnyUsableKeyAreNotReadForChecks)
{
    qmtest::TempDir dir;
    Settings settings;
    KeySession session(settings, dir.file("quillmark.INI"));
    const std::string big = dir.file("big.pad");
    qmtest::writeFile(big, "x");
    // 2^31 + 1 = 2147483649 bytes, created by extending a one-byte file. Both calls must give up
    // on the size alone.
    std::filesystem::resize_file(big, (std::uintmax_t{1} << 31) + 1); // sparse: nothing to read
    KeyStatistics data, histogram;
    EXPECT_FALSE(session.keyStatistics(big, data, histogram));
    KeyCheckResult result;
    int reports = 0;
    // The progress callback counts its calls, and `reports` staying at 0 shows the grading ended
    // before any progress was reported.
    EXPECT_FALSE(session.gradeKey(big, std::nullopt, result, [&](const KeyCheckProgress&) { return ++reports > 0; }));
    EXPECT_EQ(reports, 0);
}

TEST(LedgerOrders, StateFilesThatAreNotTheUsersOwnAreRefusedAtOnce)
{
    qmtest::TempDir dir;
    const std::string record = dir.file("key-positions");
    // Loads into a fresh PadRecord on each call. Only the Damaged status is compared, so any other
    // status counts as not refused.
    const auto refused = [&] {
        PadRecord read;
        return LoadPadRecord(record, read) == RecordLoad::Damaged;
    };
    std::filesystem::create_directory(record);
    EXPECT_TRUE(refused()) << "a folder";
    std::filesystem::remove(record);
    ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0);
    EXPECT_TRUE(refused()) << "a pipe, never opened to wait for a writer";
    std::filesystem::remove(record);
    // A record written as a regular file holding an empty record's text is the control case that
    // must load. The chmod that follows changes only its mode, so that mode alone makes the
    // difference.
    qmtest::writeFile(record, PadRecord().text());
    EXPECT_FALSE(refused());
    ::chmod(record.c_str(), 0666);
    EXPECT_TRUE(refused()) << "writable by others";
    std::filesystem::remove(record);
    std::filesystem::create_symlink(dir.file("elsewhere"), record);
    EXPECT_TRUE(refused()) << "a link";
}

} // namespace
