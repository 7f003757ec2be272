// A pad for two made at one meeting: the giver's "key share" writes a checked copy with its mark,
// the receiver's first "use-key" takes the other half from the mark, and from then on both write
// to each other without choosing anything by hand.

#include "cli/CliTestSupport.h"
#include "cli/People.h"

#include "armor/Ascii6Text.h"
#include "engine/Encrypt.h"
#include "ops/KeyShare.h"
#include "ops/PadRecord.h"
#include "platform/FileIdentity.h"

#include <filesystem>

namespace qmtest {
namespace {

namespace fs = std::filesystem;

// Copies the bytes one for one into a string, with no decoding.
std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Each Person gets its own folders inside the one TempDir, so the two sides share only what a test
// copies between them.
class PadForTwoTest : public ::testing::Test {
protected:
    // The password file holds kPasswordUtf8 and a newline, with owner read and write as its only
    // permissions.
    Person person(const std::string& name) const
    {
        const Person who{m_dir.file(name + "-work"), m_dir.file(name + "-home")};
        fs::create_directory(who.work);
        fs::create_directory(who.home);
        writeFile(who.passwordFile(), kPasswordUtf8 + "\n");
        fs::permissions(who.passwordFile(), fs::perms::owner_read | fs::perms::owner_write);
        return who;
    }
    // create_directories does nothing when the folder is already there, so every call returns the
    // same shared folder.
    std::string drive() const
    {
        const std::string folder = m_dir.file("drive");
        fs::create_directories(folder);
        return folder;
    }
    // The giver makes k.pad and shares it onto the drive; the receiver copies both files home.
    void shareOnce(const Person& giver, const Person& receiver, std::size_t size = 1 << 16)
    {
        // With the default size of 1 << 16 = 65536 bytes, the mark's middle is 32768.
        writeFile(giver.file("k.pad"), SampleBytes(size, 7));
        const CliResult shared = RunAs(giver, {"key", "share", "k.pad", drive()});
        ASSERT_EQ(shared.exitCode, 0) << shared.err;
        ASSERT_EQ(shared.out, drive() + "/k.pad\n");
        // copy_file with default options throws if the target exists, so each call needs a
        // receiver without a k.pad of its own.
        fs::copy_file(drive() + "/k.pad", receiver.file("k.pad"));
        fs::copy_file(drive() + "/k.pad.share", receiver.file("k.pad.share"));
    }
    // Decodes the armored text and reads the pad offset from the message header, using the
    // password's Windows-1252 bytes and the built-in parameters; the result is where that
    // message's key starts in the pad.
    static std::uint32_t Offset(const std::string& cipherText)
    {
        return qm::HeaderKeyOffset(kPasswordWin1252, qm::kBuiltInParameters, qm::Ascii6DecodeText(cipherText).data());
    }

    // Owns every person's folders and the drive.
    TempDir m_dir;
};

TEST_F(PadForTwoTest, ShareWritesAnIdenticalCopyWithAMarkAndTheReceiverTakesTheSecondHalf)
{
    const Person anna = person("anna");
    const Person ben = person("ben");
    ASSERT_NO_FATAL_FAILURE(shareOnce(anna, ben));
    EXPECT_TRUE(readFile(drive() + "/k.pad") == readFile(anna.file("k.pad")));
    const std::optional<qm::ShareMark> mark = qm::ParseShareMark(Text(readFile(drive() + "/k.pad.share")));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->size, 1u << 16);
    EXPECT_EQ(mark->middle, 1u << 15);
    // The mark assigns the receiver the second half, so the giver keeps the first.
    EXPECT_EQ(mark->half, qm::PadHalf::Second);

    const CliResult used = RunAs(ben, {"use-key", "k.pad"});
    ASSERT_EQ(used.exitCode, 0) << used.err;
    // The first use-key with a mark reports the half taken and the key's fingerprint on standard
    // error.
    EXPECT_NE(used.err.find("second half"), std::string::npos) << used.err;
    EXPECT_NE(used.err.find(mark->fingerprint), std::string::npos) << used.err;
    // Anna's working folder holds no k.pad.share; the keys listing below still expects her to hold
    // the first half.
    ASSERT_EQ(RunAs(anna, {"use-key", "k.pad"}).exitCode, 0);
    // Both show the same fingerprint, each with its own half.
    const std::string annaKeys = RunAs(anna, {"keys"}).out;
    const std::string benKeys = RunAs(ben, {"keys"}).out;
    EXPECT_NE(annaKeys.find("first half"), std::string::npos) << annaKeys;
    EXPECT_NE(benKeys.find("second half"), std::string::npos) << benKeys;
    EXPECT_NE(annaKeys.find(" - fingerprint " + mark->fingerprint), std::string::npos) << annaKeys;
    EXPECT_NE(benKeys.find(" - fingerprint " + mark->fingerprint), std::string::npos) << benKeys;
    // The second choice says nothing more: the half is taken already.
    const CliResult again = RunAs(ben, {"use-key", "k.pad"});
    EXPECT_EQ(again.exitCode, 0);
    // Taking the half again leaves standard error empty, so a repeated use-key does not report it
    // twice.
    EXPECT_EQ(again.err, "");
}

// A mark changed in any field, or one that belongs to another key, is refused and no half taken.
TEST_F(PadForTwoTest, AChangedMarkIsRefused)
{
    // Each pair replaces the first occurrence of its text in the mark: "fingerprint X" and "seal
    // 0" put one character in front of the field's value, and the other pairs change a number or
    // the half.
    const std::vector<std::pair<std::string, std::string>> changes = {
        {"size 65536", "size 65537"},  {"middle 32768", "middle 16384"},
        {"half second", "half first"}, {"fingerprint ", "fingerprint X"},
        {"seal ", "seal 0"},
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].first);
        // Fresh people and an emptied drive on each pass, because shareOnce must not find an
        // earlier k.pad at either place.
        const Person anna = person("anna" + std::to_string(i));
        const Person ben = person("ben" + std::to_string(i));
        fs::remove_all(drive());
        ASSERT_NO_FATAL_FAILURE(shareOnce(anna, ben));
        std::string text = Text(readFile(ben.file("k.pad.share")));
        // If the mark no longer contains the text exactly as written, the test stops here rather
        // than passing without a change.
        const std::size_t at = text.find(changes[i].first);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, changes[i].first.size(), changes[i].second);
        writeFile(ben.file("k.pad.share"), text);
        const CliResult used = RunAs(ben, {"use-key", "k.pad"});
        EXPECT_EQ(used.exitCode, 1);
        EXPECT_NE(used.err.find("does not belong to this key"), std::string::npos) << used.err;
        // No "half" anywhere in the listing means the refused mark gave Ben no half.
        EXPECT_EQ(RunAs(ben, {"keys"}).out.find("half"), std::string::npos);
    }
    // The right mark beside a copy whose bytes differ in one place.
    const Person anna = person("anna-x");
    const Person ben = person("ben-x");
    fs::remove_all(drive());
    ASSERT_NO_FATAL_FAILURE(shareOnce(anna, ben));
    std::vector<std::uint8_t> bytes = readFile(ben.file("k.pad"));
    // One bit flipped at offset 40000, above the middle at 32768 and so inside Ben's own half; the
    // unchanged mark must still be refused.
    bytes[40000] ^= 1;
    writeFile(ben.file("k.pad"), bytes);
    EXPECT_EQ(RunAs(ben, {"use-key", "k.pad"}).exitCode, 1);
}

TEST_F(PadForTwoTest, ShareRefusesWhatCouldLoseOrReuseKey)
{
    const Person anna = person("anna");
    writeFile(anna.file("k.pad"), SampleBytes(4096, 3));
    // A file of the key's name is already on the drive, so share has to fail rather than replace
    // it.
    writeFile(drive() + "/k.pad", std::string("other"));
    const CliResult taken = RunAs(anna, {"key", "share", "k.pad", drive()});
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_EQ(Text(readFile(drive() + "/k.pad")), "other") << "a file of the key's name is never replaced";

    // One encryption spends part of the pad, after which sharing it must be refused.
    ASSERT_EQ(RunAs(anna, {"use-key", "k.pad"}).exitCode, 0);
    ASSERT_EQ(RunAs(anna, WithPassword(anna, {"text-encrypt"}), "hello").exitCode, 0);
    fs::remove(drive() + "/k.pad");
    const CliResult used = RunAs(anna, {"key", "share", "k.pad", drive()});
    EXPECT_EQ(used.exitCode, 1);
    EXPECT_NE(used.err.find("served messages already"), std::string::npos) << used.err;
    // With the blocking file removed, the refusal comes from the spent key alone, and no copy is
    // written.
    EXPECT_FALSE(fs::exists(drive() + "/k.pad"));
}

TEST_F(PadForTwoTest, DestroyRemovesTheKeyButKeepsItsRecord)
{
    const Person anna = person("anna");
    writeFile(anna.file("k.pad"), SampleBytes(4096, 3));
    ASSERT_EQ(RunAs(anna, {"use-key", "k.pad"}).exitCode, 0);
    ASSERT_EQ(RunAs(anna, WithPassword(anna, {"text-encrypt"}), "hello").exitCode, 0);
    // The identity is read while the file still exists; the record is looked up by this FileId
    // after the file is gone.
    const std::optional<qm::FileId> id = qm::IdentifyFile(anna.file("k.pad"));
    ASSERT_TRUE(id);

    const CliResult unasked = RunAs(anna, {"key", "destroy", "k.pad"});
    // RunAs detaches the program from any terminal, so it cannot ask for confirmation and must
    // destroy nothing.
    EXPECT_EQ(unasked.exitCode, 1) << "without a terminal and without --yes nothing is destroyed";
    EXPECT_TRUE(fs::exists(anna.file("k.pad")));

    const CliResult destroyed = RunAs(anna, {"key", "destroy", "--yes", "k.pad"});
    ASSERT_EQ(destroyed.exitCode, 0) << destroyed.err;
    EXPECT_FALSE(fs::exists(anna.file("k.pad")));
    EXPECT_EQ(RunAs(anna, {"keys"}).out, "") << "gone from the key history";
    const std::optional<qm::PadRecord> record = qm::PadRecord::parse(Text(readFile(anna.recordPath())));
    ASSERT_TRUE(record);
    const qm::PadRecordEntry* entry = record->find(*id);
    ASSERT_TRUE(entry) << "the record of the destroyed key stays";
    // The ranges come from the encryption of "hello" above and survive the destroy.
    EXPECT_FALSE(entry->ranges.empty());

    fs::create_directory(anna.file("folder.pad"));
    EXPECT_EQ(RunAs(anna, {"key", "destroy", "--yes", "folder.pad"}).exitCode, 1);
    // The link is made before its target exists; destroy must refuse a symlink and leave other.pad
    // in place, as it refuses a folder.
    fs::create_symlink(anna.file("other.pad"), anna.file("link.pad"));
    writeFile(anna.file("other.pad"), std::string("x"));
    EXPECT_EQ(RunAs(anna, {"key", "destroy", "--yes", "link.pad"}).exitCode, 1);
    EXPECT_TRUE(fs::exists(anna.file("other.pad")));
}

// The whole exchange from two homes: share, choose, five messages each way, every one read by the
// other, and no range of pad serving two of them; nobody chose a half by hand.
TEST_F(PadForTwoTest, TwoPeopleWriteBothWaysOnTheirOwnHalves)
{
    const Person anna = person("anna");
    const Person ben = person("ben");
    ASSERT_NO_FATAL_FAILURE(shareOnce(anna, ben));
    ASSERT_EQ(RunAs(anna, {"use-key", "k.pad"}).exitCode, 0);
    ASSERT_EQ(RunAs(ben, {"use-key", "k.pad"}).exitCode, 0);

    struct Sent {
        std::uint64_t start, end;
    };
    std::vector<Sent> sent;
    // The index side picks the writer, and 1 - side picks the reader.
    const Person* people[2] = {&anna, &ben};
    for (int round = 0; round < 5; ++round) {
        for (int side = 0; side < 2; ++side) {
            const Person& writer = *people[side];
            const Person& reader = *people[1 - side];
            // Each message has its own length and letter: for example round 2, side 1 gives 334
            // bytes of 'f', and no two of the ten messages are alike.
            const std::string plain(static_cast<std::size_t>(300 + 17 * round),
                                    static_cast<char>('a' + round * 2 + side));
            const CliResult written = RunAs(writer, WithPassword(writer, {"text-encrypt"}), plain);
            ASSERT_EQ(written.exitCode, 0) << written.err;
            // With --bytes each plain byte takes one pad byte, so the message covers [start, start
            // + size).
            const std::uint32_t start = Offset(written.out);
            sent.push_back({start, start + plain.size()});
            const CliResult read = RunAs(reader, WithPassword(reader, {"text-decrypt"}), written.out);
            ASSERT_EQ(read.exitCode, 0) << read.err;
            EXPECT_TRUE(read.out == plain) << "round " << round << " side " << side;
            EXPECT_EQ(read.err.find("warning"), std::string::npos) << read.err;
            // Anna (side 0) must always start below the middle at 32768, and Ben always at or
            // above it.
            EXPECT_EQ(start < (1u << 15), side == 0) << "each side writes in its own half";
        }
    }
    // Half-open ranges overlap exactly when each starts before the other ends; for example 0-300
    // and 300-617 touch but do not overlap.
    for (std::size_t i = 0; i < sent.size(); ++i)
        for (std::size_t j = i + 1; j < sent.size(); ++j)
            EXPECT_FALSE(sent[i].start < sent[j].end && sent[j].start < sent[i].end)
                << sent[i].start << "-" << sent[i].end << " and " << sent[j].start << "-" << sent[j].end;
}

} // namespace
} // namespace qmtest
