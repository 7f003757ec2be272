// Two people who share one pad write to each other, each with a home, a record of pad use and a
// working folder of their own, as the program is really used: their records keep every
// encryption of both on pad of its own, a reply never takes the pad of the message it answers,
// and what cannot be right (reused key, a message running past the key, a damaged or open
// record) is said or refused.

#include "cli/CliTestSupport.h"
#include "cli/People.h"

#include "armor/Ascii6Text.h"
#include "engine/Encrypt.h"
#include "ops/PadRecord.h"
#include "platform/FileIdentity.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qmtest {
namespace {

namespace fs = std::filesystem;

std::string AsText(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::string ReadText(const std::string& path)
{
    return AsText(readFile(path));
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The pad offset hidden in a cipher's header.
std::uint32_t HeaderOffset(const std::vector<std::uint8_t>& cipher, const std::string& password = kPasswordWin1252)
{
    EXPECT_GE(cipher.size(), 4u);
    return cipher.size() < 4 ? 0 : qm::HeaderKeyOffset(password, qm::kBuiltInParameters, cipher.data());
}

std::uint32_t TextOffset(const std::string& cipherText)
{
    return HeaderOffset(qm::Ascii6DecodeText(cipherText));
}

// The ranges of one use that who's record holds for the key file; Decrypted takes in the ranges
// decrypted with the pad erased as well.
std::vector<qm::PadRange> Recorded(const Person& who, qm::RangeUse use, const std::string& key = "k.pad")
{
    const std::optional<qm::PadRecord> record = qm::PadRecord::parse(ReadText(who.recordPath()));
    EXPECT_TRUE(record) << who.recordPath();
    const std::optional<qm::FileId> id = qm::IdentifyFile(who.file(key));
    const qm::PadRecordEntry* entry = record && id ? record->find(*id) : nullptr;
    std::vector<qm::PadRange> ranges;
    if (entry)
        std::copy_if(
            entry->ranges.begin(), entry->ranges.end(), std::back_inserter(ranges), [&](const qm::PadRange& range) {
                return range.use == use || (use == qm::RangeUse::Decrypted && range.use == qm::RangeUse::Erased);
            });
    return ranges;
}

bool Meet(const qm::PadRange& a, const qm::PadRange& b)
{
    return a.start < b.end && b.start < a.end;
}

bool Covered(std::uint64_t start, std::uint64_t end, const std::vector<qm::PadRange>& ranges)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const qm::PadRange& range) { return range.start <= start && end <= range.end; });
}

std::string Show(const std::vector<qm::PadRange>& ranges)
{
    std::string text;
    for (const qm::PadRange& range : ranges)
        text += std::to_string(range.start) + "-" + std::to_string(range.end) + " ";
    return text;
}

class ExchangeTest : public ::testing::Test {
protected:
    // A person with folders named after name, the shared password in an owner-only file, and
    // ConsumeKey set in the settings file when consume is true.
    Person person(const std::string& name, bool consume = false) const
    {
        const Person who{m_dir.file(name + "-work"), m_dir.file(name + "-home")};
        fs::create_directory(who.work);
        fs::create_directory(who.home);
        writeFile(who.passwordFile(), kPasswordUtf8 + "\n");
        fs::permissions(who.passwordFile(), fs::perms::owner_read | fs::perms::owner_write);
        if (consume)
            writeFile(who.file("quillmark.INI"), std::string("[Quillmark]\r\nConsumeKey=1\r\n"));
        return who;
    }

    // pad as k.pad of who, made the current key.
    static void GivePad(const Person& who, const std::vector<std::uint8_t>& pad,
                        std::vector<std::string> useKey = {"use-key", "k.pad"})
    {
        writeFile(who.file("k.pad"), pad);
        const CliResult result = RunAs(who, std::move(useKey));
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    TempDir m_dir;
};

// Where the data of one message of an exchange lies in the pad.
struct Message {
    const Person* from;
    const Person* to;
    std::uint64_t start;
    std::uint64_t length;
};

// A writes, B answers, twice over, by text and by file, with the pad's used bytes erased and
// without: no two encryptions of either side share a pad byte, no encryption takes pad that its
// side decrypted with, every message reads back exactly, and nobody is warned of reused key.
TEST_F(ExchangeTest, RepliesNeverTakeThePadOfAnyMessage)
{
    for (const bool consume : {false, true}) {
        SCOPED_TRACE(consume ? "ConsumeKey on" : "ConsumeKey off");
        const std::string tag = consume ? "on" : "off";
        const Person a = person("a-" + tag, consume);
        const Person b = person("b-" + tag, consume);
        CliResult result = RunAs(a, {"key", "create", "k.pad", "sys:262144"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::uint8_t> pad = readFile(a.file("k.pad"));
        ASSERT_EQ(pad.size(), 262144u);
        ASSERT_NO_FATAL_FAILURE(GivePad(a, pad));
        ASSERT_NO_FATAL_FAILURE(GivePad(b, pad));

        std::vector<Message> messages;
        const auto text = [&](const Person& from, const Person& to, std::size_t size, unsigned seed) {
            const std::string plain = AsText(SampleBytes(size, seed));
            const CliResult sent = RunAs(from, WithPassword(from, {"text-encrypt"}), plain);
            ASSERT_EQ(sent.exitCode, 0) << sent.err;
            messages.push_back({&from, &to, TextOffset(sent.out), size});
            const CliResult read = RunAs(to, WithPassword(to, {"text-decrypt"}), sent.out);
            EXPECT_EQ(read.exitCode, 0) << read.err;
            EXPECT_TRUE(read.out == plain) << "a text of " << size << " bytes did not read back";
            EXPECT_FALSE(Contains(read.err, "warning")) << read.err;
        };
        const auto file = [&](const Person& from, const Person& to, std::size_t size, unsigned seed) {
            const std::vector<std::uint8_t> plain = SampleBytes(size, seed);
            writeFile(from.file("letter.bin"), plain);
            const CliResult sent = RunAs(from, WithPassword(from, {"encrypt", "letter.bin"}));
            ASSERT_EQ(sent.exitCode, 0) << sent.err;
            const std::vector<std::uint8_t> cipher = readFile(from.file("letter.bin.qmk"));
            messages.push_back({&from, &to, HeaderOffset(cipher), size});
            writeFile(to.file("letter.bin.qmk"), cipher);
            const CliResult read = RunAs(to, WithPassword(to, {"decrypt", "letter.bin.qmk"}));
            EXPECT_EQ(read.exitCode, 0) << read.err;
            EXPECT_TRUE(readFile(to.file("~letter.bin")) == plain) << "the file did not read back";
            EXPECT_FALSE(Contains(read.err, "warning")) << read.err;
        };
        ASSERT_NO_FATAL_FAILURE(text(a, b, 1000, 1));
        ASSERT_NO_FATAL_FAILURE(file(a, b, 3000, 2));
        ASSERT_NO_FATAL_FAILURE(text(b, a, 1500, 3));
        ASSERT_NO_FATAL_FAILURE(text(a, b, 700, 4));
        ASSERT_NO_FATAL_FAILURE(text(b, a, 2500, 5));

        std::vector<qm::PadRange> encryptions = Recorded(a, qm::RangeUse::Encrypted);
        const std::vector<qm::PadRange> fromB = Recorded(b, qm::RangeUse::Encrypted);
        encryptions.insert(encryptions.end(), fromB.begin(), fromB.end());
        for (std::size_t i = 0; i < encryptions.size(); ++i)
            for (std::size_t j = i + 1; j < encryptions.size(); ++j)
                EXPECT_FALSE(Meet(encryptions[i], encryptions[j])) << "encryptions share pad: " << Show(encryptions);
        for (const Person* side : {&a, &b}) {
            const std::vector<qm::PadRange> own = Recorded(*side, qm::RangeUse::Encrypted);
            const std::vector<qm::PadRange> read = Recorded(*side, qm::RangeUse::Decrypted);
            for (const qm::PadRange& e : own)
                for (const qm::PadRange& d : read)
                    EXPECT_FALSE(Meet(e, d)) << (side == &a ? "A" : "B") << " encrypted on pad it decrypted with: e"
                                             << Show({e}) << "d" << Show({d});
        }
        for (const Message& m : messages) {
            SCOPED_TRACE("message at " + std::to_string(m.start) + " of " + std::to_string(m.length) + " bytes");
            EXPECT_TRUE(Covered(m.start, m.start + m.length, Recorded(*m.from, qm::RangeUse::Encrypted)));
            EXPECT_TRUE(Covered(m.start, m.start + m.length, Recorded(*m.to, qm::RangeUse::Decrypted)));
        }

        // Only the pad of the messages is erased, and only when erasing is on: each side's copy
        // is as it was outside what its record holds, and 0xFF wherever a message lay.
        for (const Person* side : {&a, &b}) {
            const std::vector<std::uint8_t> now = readFile(side->file("k.pad"));
            ASSERT_EQ(now.size(), pad.size());
            if (!consume) {
                EXPECT_TRUE(now == pad) << "a key changed with ConsumeKey off";
                continue;
            }
            std::vector<qm::PadRange> used = Recorded(*side, qm::RangeUse::Encrypted);
            const std::vector<qm::PadRange> read = Recorded(*side, qm::RangeUse::Decrypted);
            used.insert(used.end(), read.begin(), read.end());
            std::size_t changedOutside = 0;
            for (std::size_t i = 0; i < pad.size(); ++i)
                if (now[i] != pad[i] && !Covered(i, i + 1, used))
                    ++changedOutside;
            EXPECT_EQ(changedOutside, 0u) << "pad bytes changed outside the record's ranges";
            for (const Message& m : messages) {
                const auto begin = now.begin() + static_cast<std::ptrdiff_t>(m.start);
                EXPECT_TRUE(std::all_of(begin, begin + static_cast<std::ptrdiff_t>(m.length),
                                        [](std::uint8_t byte) { return byte == 0xFF; }))
                    << "the pad of the message at " << m.start << " was not erased";
            }
        }
    }
}

// Each side keeps to its half of the pad: programs of both, started at the same moment, never
// meet, and every text decrypts on the other side without a warning.
TEST_F(ExchangeTest, HalvesKeepEncryptionsAtTheSameMomentApart)
{
    constexpr int kTexts = 50;
    constexpr std::uint64_t kSize = 1 << 16;
    const Person a = person("a");
    const Person b = person("b");
    const std::vector<std::uint8_t> pad = SampleBytes(kSize, 11);
    ASSERT_NO_FATAL_FAILURE(GivePad(a, pad, {"use-key", "--half", "first", "k.pad"}));
    ASSERT_NO_FATAL_FAILURE(GivePad(b, pad, {"use-key", "--half", "second", "k.pad"}));
    EXPECT_TRUE(Contains(RunAs(a, {"keys"}).out, " - first half"));
    EXPECT_TRUE(Contains(RunAs(b, {"keys"}).out, " - second half"));

    std::vector<std::string> plains[2];
    std::vector<std::string> ciphers[2];
    std::vector<std::uint32_t> starts[2];
    for (int i = 0; i < kTexts; ++i) {
        plains[0].push_back(AsText(SampleBytes(200 + i, 1000 + i)));
        plains[1].push_back(AsText(SampleBytes(250 + i, 2000 + i)));
        CliResult results[2];
        std::thread other([&] { results[1] = RunAs(b, WithPassword(b, {"text-encrypt"}), plains[1].back()); });
        results[0] = RunAs(a, WithPassword(a, {"text-encrypt"}), plains[0].back());
        other.join();
        for (int side = 0; side < 2; ++side) {
            ASSERT_EQ(results[side].exitCode, 0) << results[side].err;
            ciphers[side].push_back(results[side].out);
            starts[side].push_back(TextOffset(results[side].out));
        }
    }
    EXPECT_EQ(starts[0].front(), 0u);
    EXPECT_EQ(starts[1].front(), kSize / 2) << "the second half starts at the middle";

    const Person* people[2] = {&a, &b};
    for (int side = 0; side < 2; ++side) {
        const Person& reader = *people[1 - side];
        for (int i = 0; i < kTexts; ++i) {
            const CliResult read = RunAs(reader, WithPassword(reader, {"text-decrypt"}), ciphers[side][i]);
            EXPECT_EQ(read.exitCode, 0) << read.err;
            EXPECT_TRUE(read.out == plains[side][i]) << "text " << i << " of side " << side;
            EXPECT_FALSE(Contains(read.err, "warning")) << read.err;
        }
    }

    const std::vector<qm::PadRange> first = Recorded(a, qm::RangeUse::Encrypted);
    const std::vector<qm::PadRange> second = Recorded(b, qm::RangeUse::Encrypted);
    EXPECT_EQ(first.size(), std::size_t{kTexts});
    EXPECT_EQ(second.size(), std::size_t{kTexts});
    for (const qm::PadRange& range : first)
        EXPECT_LE(range.end, kSize / 2) << Show({range});
    for (const qm::PadRange& range : second)
        EXPECT_GE(range.start, kSize / 2) << Show({range});
    std::vector<qm::PadRange> all = first;
    all.insert(all.end(), second.begin(), second.end());
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(Meet(all[i], all[j])) << Show({all[i], all[j]});

    // Both halves are in use on both sides now (each read the other's messages): no side may
    // change to the other half.
    for (const auto& [who, other] : {std::pair{&a, "second"}, std::pair{&b, "first"}}) {
        const CliResult change = RunAs(*who, {"use-key", "--half", other, "k.pad"});
        EXPECT_EQ(change.exitCode, 1) << other;
        EXPECT_TRUE(Contains(change.err, "a half can be chosen only while nothing of it is used")) << change.err;
    }
    EXPECT_TRUE(Contains(RunAs(a, {"keys"}).out, " - first half"));
    EXPECT_TRUE(Contains(RunAs(b, {"keys"}).out, " - second half"));
}

// A half can be chosen only while this side used nothing of it; choosing the same half again
// keeps what was used, and "whole" lifts the split without handing out used pad.
TEST_F(ExchangeTest, HalfCanBeChosenOnlyWhileNothingOfItIsUsed)
{
    constexpr std::uint32_t kMiddle = 1 << 15;
    const Person a = person("a");
    ASSERT_NO_FATAL_FAILURE(GivePad(a, SampleBytes(2 * kMiddle, 19)));
    const auto send = [&](std::size_t size) {
        const CliResult sent = RunAs(a, WithPassword(a, {"text-encrypt"}), std::string(size, 't'));
        EXPECT_EQ(sent.exitCode, 0) << sent.err;
        return sent.exitCode == 0 ? TextOffset(sent.out) : 0xFFFFFFFFu;
    };
    ASSERT_EQ(send(100), 0u);

    CliResult result = RunAs(a, {"use-key", "--half", "first", "k.pad"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "was used already")) << result.err;
    EXPECT_FALSE(Contains(RunAs(a, {"keys"}).out, "half"));

    result = RunAs(a, {"use-key", "--half", "second", "k.pad"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, " - second half")) << result.out;
    EXPECT_EQ(send(50), kMiddle);
    ASSERT_EQ(RunAs(a, {"use-key", "--half", "second", "k.pad"}).exitCode, 0);
    EXPECT_EQ(send(50), kMiddle + 50) << "choosing the same half again went back to its start";
    EXPECT_EQ(RunAs(a, {"use-key", "--half", "first", "k.pad"}).exitCode, 1);

    result = RunAs(a, {"use-key", "--half", "whole", "k.pad"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(Contains(RunAs(a, {"keys"}).out, "half"));
    const std::uint32_t afterLifting = send(200);
    const std::vector<qm::PadRange> used = Recorded(a, qm::RangeUse::Encrypted);
    EXPECT_EQ(used.size(), 4u);
    for (std::size_t i = 0; i < used.size(); ++i)
        for (std::size_t j = i + 1; j < used.size(); ++j)
            EXPECT_FALSE(Meet(used[i], used[j])) << "after lifting the split at " << afterLifting << ": " << Show(used);
}

// Pad read is pad erased when erasing is on, and a file's encryption reads whole windows past
// its data: in the first half they must end at the middle, or this side would erase its copy of
// the other side's half, which it needs to read the other side's messages.
TEST_F(ExchangeTest, FileInTheFirstHalfNeverErasesTheSecondHalf)
{
    constexpr std::size_t kMiddle = 1 << 15;
    const Person a = person("a", true);
    const std::vector<std::uint8_t> pad = SampleBytes(2 * kMiddle, 18);
    ASSERT_NO_FATAL_FAILURE(GivePad(a, pad, {"use-key", "--half", "first", "k.pad"}));
    const auto encrypt = [&](std::size_t size) {
        writeFile(a.file("doc"), SampleBytes(size, 7));
        std::filesystem::remove(a.file("doc.qmk"));
        return RunAs(a, WithPassword(a, {"encrypt", "doc"}));
    };
    const auto secondHalfKept = [&] {
        const std::vector<std::uint8_t> now = readFile(a.file("k.pad"));
        return now.size() == pad.size() && std::equal(now.begin() + kMiddle, now.end(), pad.begin() + kMiddle);
    };

    // 24,577 bytes fit the half, but their five windows of 8192 bytes do not.
    CliResult result = encrypt(24577);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(readFile(a.file("k.pad")) == pad);
    // 20,000 bytes read four windows: the half exactly.
    result = encrypt(20000);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(HeaderOffset(readFile(a.file("doc.qmk"))), 0u);
    EXPECT_TRUE(secondHalfKept());
    // Nothing of the half is left, not even for one byte.
    EXPECT_EQ(encrypt(1).exitCode, 1);
    EXPECT_EQ(RunAs(a, WithPassword(a, {"text-encrypt"}), "x").exitCode, 1);
    EXPECT_TRUE(secondHalfKept());
}

// Both sides encrypted first at the pad's start: whoever reads the other's message is warned
// where the key was used twice, and still gets the message. One's own message read back is no
// reuse.
TEST_F(ExchangeTest, MessageOnPadOfOwnEncryptionIsReadWithAWarning)
{
    for (const bool asFile : {false, true}) {
        SCOPED_TRACE(asFile ? "file" : "text");
        const std::string tag = asFile ? "file" : "text";
        const Person a = person("a-" + tag);
        const Person b = person("b-" + tag);
        const std::vector<std::uint8_t> pad = SampleBytes(1 << 16, 12);
        ASSERT_NO_FATAL_FAILURE(GivePad(a, pad));
        ASSERT_NO_FATAL_FAILURE(GivePad(b, pad));

        const std::string own = AsText(SampleBytes(100, 3));
        const CliResult mine = RunAs(a, WithPassword(a, {"text-encrypt"}), own);
        ASSERT_EQ(mine.exitCode, 0) << mine.err;
        ASSERT_EQ(TextOffset(mine.out), 0u);
        CliResult read = RunAs(a, WithPassword(a, {"text-decrypt"}), mine.out);
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_TRUE(read.out == own);
        EXPECT_EQ(read.err, "") << "one's own message read back is no reuse";

        const std::vector<std::uint8_t> theirs = SampleBytes(250, 4);
        if (asFile) {
            writeFile(b.file("note.bin"), theirs);
            const CliResult sent = RunAs(b, WithPassword(b, {"encrypt", "note.bin"}));
            ASSERT_EQ(sent.exitCode, 0) << sent.err;
            ASSERT_EQ(HeaderOffset(readFile(b.file("note.bin.qmk"))), 0u);
            fs::copy_file(b.file("note.bin.qmk"), a.file("note.bin.qmk"));
            read = RunAs(a, WithPassword(a, {"decrypt", "note.bin.qmk"}));
            EXPECT_TRUE(readFile(a.file("~note.bin")) == theirs);
        } else {
            const CliResult sent = RunAs(b, WithPassword(b, {"text-encrypt"}), AsText(theirs));
            ASSERT_EQ(sent.exitCode, 0) << sent.err;
            ASSERT_EQ(TextOffset(sent.out), 0u);
            read = RunAs(a, WithPassword(a, {"text-decrypt"}), sent.out);
            EXPECT_TRUE(read.out == AsText(theirs));
        }
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_TRUE(Contains(read.err, "quillmark-cli: warning:")) << read.err;
        EXPECT_TRUE(Contains(read.err, "shares key with your own encryptions at 0-99")) << read.err;
    }
}

// A message whose data runs past the end of the receiver's key (here: a receiver who has only
// the first 100,000 bytes of the sender's pad) cannot be right: it is refused, and run anyway it
// erases nothing, even with ConsumeKey on.
TEST_F(ExchangeTest, MessageRunningPastTheKeysEndIsRefusedAndErasesNothing)
{
    for (const bool asFile : {false, true}) {
        SCOPED_TRACE(asFile ? "file" : "text");
        const std::string tag = asFile ? "file" : "text";
        const Person sender = person("sender-" + tag);
        const Person receiver = person("receiver-" + tag, true);
        const std::vector<std::uint8_t> pad = SampleBytes(400000, 13);
        ASSERT_NO_FATAL_FAILURE(GivePad(sender, pad));
        const std::vector<std::uint8_t> head(pad.begin(), pad.begin() + 100000);
        ASSERT_NO_FATAL_FAILURE(GivePad(receiver, head));

        // The message starts at 50,000, inside the receiver's key, and runs 300,000 bytes.
        ASSERT_EQ(RunAs(sender, WithPassword(sender, {"text-encrypt"}), std::string(50000, 'd')).exitCode, 0);
        const std::vector<std::uint8_t> plain = SampleBytes(300000, 5);
        std::vector<std::string> decrypt;
        std::string input;
        if (asFile) {
            writeFile(sender.file("long.bin"), plain);
            const CliResult sent = RunAs(sender, WithPassword(sender, {"encrypt", "long.bin"}));
            ASSERT_EQ(sent.exitCode, 0) << sent.err;
            const std::vector<std::uint8_t> cipher = readFile(sender.file("long.bin.qmk"));
            ASSERT_EQ(HeaderOffset(cipher), 50000u);
            writeFile(receiver.file("long.bin.qmk"), cipher);
            decrypt = WithPassword(receiver, {"decrypt", "long.bin.qmk"});
        } else {
            const CliResult sent = RunAs(sender, WithPassword(sender, {"text-encrypt"}), AsText(plain));
            ASSERT_EQ(sent.exitCode, 0) << sent.err;
            ASSERT_EQ(TextOffset(sent.out), 50000u);
            input = sent.out;
            decrypt = WithPassword(receiver, {"text-decrypt"});
        }

        const CliResult refused = RunAs(receiver, decrypt, input);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(Contains(refused.err, "points beyond the end of the key")) << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_FALSE(fs::exists(receiver.file("~long.bin")));
        EXPECT_TRUE(readFile(receiver.file("k.pad")) == head) << "a refused decryption erased key";

        decrypt.insert(decrypt.begin() + 1, "--force");
        const CliResult forced = RunAs(receiver, decrypt, input);
        EXPECT_EQ(forced.exitCode, 0) << forced.err;
        EXPECT_TRUE(readFile(receiver.file("k.pad")) == head) << "a forced decryption erased key";
    }
}

// A wrong password run with --force reads pad somewhere: the record holds exactly the pad that
// message's length reads there (going on at the key's start where it runs past the end), not
// more, and the side's next encryption starts right after what that took.
TEST_F(ExchangeTest, ForcedWrongPasswordRecordsOnlyThePadItRead)
{
    constexpr std::uint64_t kSize = 1 << 20;
    constexpr std::uint64_t kLength = 5000;
    constexpr std::uint64_t kReply = 100;
    const Person sender = person("sender");
    const std::vector<std::uint8_t> pad = SampleBytes(kSize, 14);
    ASSERT_NO_FATAL_FAILURE(GivePad(sender, pad));
    const CliResult sent = RunAs(sender, WithPassword(sender, {"text-encrypt"}), std::string(kLength, 'm'));
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    const std::vector<std::uint8_t> cipher = qm::Ascii6DecodeText(sent.out);

    // Wrong passwords whose header offsets fall where each case needs them.
    struct Case {
        const char* name;
        bool (*fits)(std::uint32_t offset);
        std::string password;
        std::uint32_t offset = 0;
    };
    Case cases[] = {
        {"lands inside the key",
         [](std::uint32_t o) { return o < 0x80000000u && o % kSize >= kReply && o % kSize + kLength <= kSize; },
         {},
         0},
        {"runs past the key's end",
         [](std::uint32_t o) { return o < 0x80000000u && o % kSize + kLength > kSize; },
         {},
         0},
        // Decryption reads such data from the pad's start (older cipher data was made so and
        // must keep decrypting): that is the pad the record must hold.
        {"has the top bit set", [](std::uint32_t o) { return o >= 0x80000000u; }, {}, 0},
    };
    for (Case& c : cases) {
        for (int n = 0; n < 200000 && c.password.empty(); ++n) {
            const std::string candidate = "wrong-" + std::to_string(n);
            if (c.fits(qm::HeaderKeyOffset(candidate, qm::kBuiltInParameters, cipher.data()))) {
                c.password = candidate;
                c.offset = qm::HeaderKeyOffset(candidate, qm::kBuiltInParameters, cipher.data());
            }
        }
        ASSERT_FALSE(c.password.empty()) << c.name;
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", offset " + std::to_string(c.offset));
        const Person receiver = person(std::string("receiver-") + std::to_string(&c - cases));
        ASSERT_NO_FATAL_FAILURE(GivePad(receiver, pad));
        writeFile(receiver.file("wrong-pw"), c.password + "\n");
        fs::permissions(receiver.file("wrong-pw"), fs::perms::owner_read | fs::perms::owner_write);
        const CliResult read =
            RunAs(receiver, {"text-decrypt", "--force", "--password-file", receiver.file("wrong-pw")}, sent.out);
        EXPECT_EQ(read.exitCode, 0) << read.err;

        const std::uint64_t start = c.offset >= 0x80000000u ? 0 : c.offset % kSize;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> expected{{start, std::min(kSize, start + kLength)}};
        if (start + kLength > kSize)
            expected.push_back({0, start + kLength - kSize});
        std::vector<std::pair<std::uint64_t, std::uint64_t>> recorded;
        for (const qm::PadRange& range : Recorded(receiver, qm::RangeUse::Decrypted))
            recorded.push_back({range.start, range.end});
        EXPECT_EQ(recorded, expected);

        // Positions only move forward: the reply goes behind every recorded piece, never into a
        // gap below one. A piece that ran up to the key's end leaves nothing to encrypt in.
        const CliResult reply = RunAs(receiver, WithPassword(receiver, {"text-encrypt"}), std::string(kReply, 'r'));
        const std::uint64_t behind = std::max(expected.front().second, expected.back().second);
        if (behind + kReply > kSize) {
            EXPECT_EQ(reply.exitCode, 1) << reply.err;
            continue;
        }
        ASSERT_EQ(reply.exitCode, 0) << reply.err;
        EXPECT_EQ(TextOffset(reply.out), behind);
    }
}

// Data longer than the key cannot be a message: decrypted with --force, the record takes the
// whole key as read, once (each byte in one range), and the person is told so; a second forced
// run adds nothing.
TEST_F(ExchangeTest, ForcedDecryptionOfDataLongerThanTheKeyRecordsTheKeyOnceAndSaysSo)
{
    constexpr std::uint64_t kSize = 4096;
    const Person receiver = person("receiver");
    ASSERT_NO_FATAL_FAILURE(GivePad(receiver, SampleBytes(kSize, 21)));
    writeFile(receiver.file("junk.qmk"), SampleBytes(50000, 22));
    const std::string told =
        "quillmark-cli: warning: junk.qmk: the data are longer than the key and cannot be a "
        "message; the whole key (4096 bytes) was recorded as read, once";

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const CliResult forced = RunAs(receiver, WithPassword(receiver, {"decrypt", "--force", "junk.qmk"}));
        EXPECT_EQ(forced.exitCode, 0) << forced.err;
        EXPECT_TRUE(Contains(forced.err, told)) << forced.err;
        std::vector<qm::PadRange> read = Recorded(receiver, qm::RangeUse::Decrypted);
        std::sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
        std::uint64_t covered = 0;
        for (const qm::PadRange& range : read) {
            EXPECT_EQ(range.start, covered) << "each byte once";
            covered = range.end;
        }
        EXPECT_EQ(covered, kSize);
    }

    // The same through the text command, on a key of its own.
    const Person reader = person("reader");
    ASSERT_NO_FATAL_FAILURE(GivePad(reader, SampleBytes(kSize, 23)));
    const CliResult text = RunAs(reader, WithPassword(reader, {"text-decrypt", "--force", "--bytes"}),
                                 qm::Ascii6EncodeBytes(SampleBytes(50000, 24)));
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_TRUE(Contains(text.err,
                         "quillmark-cli: warning: standard input: the data are longer than the key and "
                         "cannot be a message; the whole key (4096 bytes) was recorded as read, once"))
        << text.err;
    std::uint64_t recorded = 0;
    for (const qm::PadRange& range : Recorded(reader, qm::RangeUse::Decrypted))
        recorded += range.end - range.start;
    EXPECT_EQ(recorded, kSize);
}

// A new key made over a used one would leave every message made with it undecryptable, and the
// record would hand its ranges to a different pad: refused for a key the record or the key
// history knows, wherever the command runs.
TEST_F(ExchangeTest, NewKeyOverAUsedOneIsRefused)
{
    const Person user = person("user");
    const std::vector<std::uint8_t> pad = SampleBytes(4096, 15);
    ASSERT_NO_FATAL_FAILURE(GivePad(user, pad));
    writeFile(user.file("history.pad"), pad);
    ASSERT_EQ(RunAs(user, {"use-key", "history.pad"}).exitCode, 0);
    ASSERT_EQ(RunAs(user, {"use-key", "k.pad"}).exitCode, 0);
    ASSERT_EQ(RunAs(user, WithPassword(user, {"text-encrypt"}), "used").exitCode, 0);
    // The same user in a working folder whose key history never held the key: the record alone
    // knows it was used.
    const Person elsewhere{m_dir.file("elsewhere-work"), user.home};
    fs::create_directory(elsewhere.work);
    writeFile(user.file("unrelated.bin"), pad);

    struct Case {
        const Person* who;
        std::string key;
        const char* why;
        int exitCode;
    };
    const Case cases[] = {
        {&user, "k.pad", "a key that served a message", 1},
        {&user, "history.pad", "an unused key of the history", 1},
        {&elsewhere, user.file("k.pad"), "a used key unknown to this folder's history", 1},
        {&user, "unrelated.bin", "a file that is no key", 0},
    };
    for (const Case& c : cases) {
        const std::string path = c.key.starts_with("/") ? c.key : c.who->file(c.key);
        const CliResult result = RunAs(*c.who, {"key", "create", "--force", c.key, "sys:1000"});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.why << ": " << result.err;
        if (c.exitCode == 0)
            continue;
        EXPECT_TRUE(Contains(result.err, "Remove the file first")) << c.why << ": " << result.err;
        EXPECT_TRUE(readFile(path) == pad) << c.why << ": the key was replaced";
    }
    // Extending keeps every used byte where it was: that stays allowed.
    const CliResult extended = RunAs(user, {"key", "extend", "k.pad", "sys:1000"});
    EXPECT_EQ(extended.exitCode, 0) << extended.err;
    const std::vector<std::uint8_t> grown = readFile(user.file("k.pad"));
    EXPECT_EQ(grown.size(), pad.size() + 1000);
    EXPECT_TRUE(std::equal(pad.begin(), pad.end(), grown.begin()));
}

// A record that lost its end may have lost ranges with it: nothing reads pad until it is mended,
// and the damaged record is left as it is for the user to look at.
TEST_F(ExchangeTest, DamagedRecordStopsEveryUseOfTheKey)
{
    const Person user = person("user");
    ASSERT_NO_FATAL_FAILURE(GivePad(user, SampleBytes(1 << 16, 16)));
    const CliResult sent = RunAs(user, WithPassword(user, {"text-encrypt"}), "before");
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    const std::string whole = ReadText(user.recordPath());
    ASSERT_TRUE(whole.ends_with("# end 1\n")) << whole;
    const std::string cutAfterLine = whole.substr(0, whole.rfind("# end"));
    writeFile(user.file("doc"), std::string("a document"));

    struct Damage {
        const char* name;
        std::string text;
    };
    std::string headerChanged = whole;
    headerChanged[2] = 'q'; // "# quillmark ..."
    const Damage damages[] = {
        {"emptied", ""},
        {"cut after a whole line", cutAfterLine},
        {"cut after its first line", whole.substr(0, whole.find('\n') + 1)},
        // Neither may pass for the one-position-a-line record of older releases.
        {"a character of its header changed", headerChanged},
        {"its header line removed", whole.substr(whole.find('\n') + 1)},
        {"a single line break", "\n"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        writeFile(user.recordPath(), damage.text);
        const std::vector<std::uint8_t> key = readFile(user.file("k.pad"));
        const std::vector<std::vector<std::string>> commands = {
            WithPassword(user, {"text-encrypt"}),
            WithPassword(user, {"encrypt", "doc"}),
            WithPassword(user, {"text-decrypt"}),
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0]);
            const CliResult result = RunAs(user, args, args[0] == "text-decrypt" ? sent.out : "more");
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_TRUE(Contains(result.err, "'" + user.recordPath() + "'")) << result.err;
        }
        EXPECT_FALSE(fs::exists(user.file("doc.qmk")));
        EXPECT_EQ(ReadText(user.recordPath()), damage.text) << "the damaged record was replaced";
    }
}

// The orders two people really produce: a message read late, a message read twice with the
// key erased, both writing at one moment, a key used only for reading that is then mixed, a key
// with halves that is extended, and a record that is no file at all.
TEST_F(ExchangeTest, OrdersPeopleProduceNeverReuseOrLosePad)
{
    const Person a = person("a", true);
    const Person b = person("b", true);
    const std::vector<std::uint8_t> pad = SampleBytes(1 << 16, 18);
    ASSERT_NO_FATAL_FAILURE(GivePad(a, pad));
    ASSERT_NO_FATAL_FAILURE(GivePad(b, pad));
    const auto send = [&](const Person& from, std::size_t size, unsigned seed) {
        const CliResult sent = RunAs(from, WithPassword(from, {"text-encrypt"}), AsText(SampleBytes(size, seed)));
        EXPECT_EQ(sent.exitCode, 0) << sent.err;
        return sent.out;
    };

    // The first message is late: the reply must not take its pad.
    const std::string late = send(a, 200, 1);
    const std::string read = send(a, 24, 2);
    CliResult result = RunAs(b, WithPassword(b, {"text-decrypt"}), read);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string reply = send(b, 15, 3);
    EXPECT_GE(TextOffset(reply), 224u) << "the reply took the pad of the message not read yet";
    result = RunAs(a, WithPassword(a, {"text-decrypt"}), reply);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out == AsText(SampleBytes(15, 3))) << "the reply was encrypted on erased pad";
    result = RunAs(b, WithPassword(b, {"text-decrypt"}), late);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out == AsText(SampleBytes(200, 1)));

    // Read twice with the key erased: refused, and the first output stays.
    writeFile(a.file("doc.bin"), SampleBytes(300, 4));
    ASSERT_EQ(RunAs(a, WithPassword(a, {"encrypt", "doc.bin"})).exitCode, 0);
    fs::copy_file(a.file("doc.bin.qmk"), b.file("doc.bin.qmk"));
    ASSERT_EQ(RunAs(b, WithPassword(b, {"decrypt", "doc.bin.qmk"})).exitCode, 0);
    ASSERT_TRUE(readFile(b.file("~doc.bin")) == SampleBytes(300, 4));
    result = RunAs(b, WithPassword(b, {"decrypt", "doc.bin.qmk"}));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "already used and erased")) << result.err;
    EXPECT_TRUE(readFile(b.file("~doc.bin")) == SampleBytes(300, 4)) << "the plain text was replaced";

    // A key that served only for reading is used all the same.
    const Person reader = person("reader");
    ASSERT_NO_FATAL_FAILURE(GivePad(reader, pad));
    ASSERT_EQ(RunAs(reader, WithPassword(reader, {"text-decrypt"}), read).exitCode, 0);
    for (const char* command : {"mix", "normalize"}) {
        result = RunAs(reader, {"key", command, "k.pad"});
        EXPECT_EQ(result.exitCode, 1) << command;
        EXPECT_TRUE(readFile(reader.file("k.pad")) == pad) << command << " changed a used key";
    }
}

TEST_F(ExchangeTest, TwoMessagesOnTheSameRangeAndHalvesAtDifferentSizesAreTold)
{
    // Both write before either reads: the same range, told by its bytes, not taken for one's own.
    const Person a = person("a");
    const Person b = person("b");
    const std::vector<std::uint8_t> pad = SampleBytes(1 << 16, 19);
    ASSERT_NO_FATAL_FAILURE(GivePad(a, pad));
    ASSERT_NO_FATAL_FAILURE(GivePad(b, pad));
    const CliResult mine = RunAs(a, WithPassword(a, {"text-encrypt"}), AsText(SampleBytes(200, 5)));
    const CliResult theirs = RunAs(b, WithPassword(b, {"text-encrypt"}), AsText(SampleBytes(200, 6)));
    ASSERT_EQ(TextOffset(mine.out), TextOffset(theirs.out));
    CliResult result = RunAs(a, WithPassword(a, {"text-decrypt"}), theirs.out);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.err, "shares key with your own encryptions at 0-199")) << result.err;

    // A key whose halves are agreed keeps its middle: it is not extended.
    const Person c = person("c");
    ASSERT_NO_FATAL_FAILURE(GivePad(c, pad, {"use-key", "--half", "second", "k.pad"}));
    EXPECT_TRUE(Contains(RunAs(c, {"keys"}).out, "second half from 32.0 KB")) << "the middle is not shown";
    writeFile(c.file("more.bin"), SampleBytes(1 << 16, 20));
    result = RunAs(c, {"key", "extend", "k.pad", "file:more.bin"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "32768 / 65536")) << result.err;
    EXPECT_EQ(fs::file_size(c.file("k.pad")), pad.size());
}

// The same for files, in every form: the data of each file tell one's own from the other's.
TEST_F(ExchangeTest, TwoFilesOnTheSameRangeAreToldByTheirBytesInEveryForm)
{
    const std::vector<std::uint8_t> pad = SampleBytes(1 << 16, 23);
    for (const bool armor : {false, true}) {
        for (const bool authenticate : {false, true}) {
            const std::string form = std::string(armor ? "armor" : "binary") + (authenticate ? "-auth" : "-plain");
            SCOPED_TRACE(form);
            const Person a = person("a-" + form);
            const Person b = person("b-" + form);
            const std::string suffix = armor ? ".asc" : ".qmk";
            for (const Person* who : {&a, &b}) {
                if (authenticate)
                    writeFile(who->file("quillmark.INI"), std::string("[Quillmark]\r\nAuthenticate=1\r\n"));
                ASSERT_NO_FATAL_FAILURE(GivePad(*who, pad));
                writeFile(who->file(who == &a ? "mine.bin" : "theirs.bin"), SampleBytes(3000, who == &a ? 24 : 25));
            }
            std::vector<std::string> encrypt{"encrypt"};
            if (armor)
                encrypt.push_back("--armor");
            std::vector<std::string> decrypt{"decrypt"};
            if (armor)
                decrypt.push_back("--armor");
            encrypt.push_back("mine.bin");
            ASSERT_EQ(RunAs(a, WithPassword(a, encrypt)).exitCode, 0);
            encrypt.back() = "theirs.bin";
            ASSERT_EQ(RunAs(b, WithPassword(b, encrypt)).exitCode, 0);
            fs::copy_file(b.file("theirs.bin" + suffix), a.file("theirs.bin" + suffix));

            decrypt.push_back("theirs.bin" + suffix);
            CliResult result = RunAs(a, WithPassword(a, decrypt));
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_TRUE(Contains(result.err, "shares key with your own encryptions at 0-")) << result.err;
            decrypt.back() = "mine.bin" + suffix;
            result = RunAs(a, WithPassword(a, decrypt));
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_FALSE(Contains(result.err, "warning")) << "one's own file read back: " << result.err;
            EXPECT_TRUE(readFile(a.file("~mine.bin")) == SampleBytes(3000, 24));
        }
    }
}

// A record that is no regular file is refused at once: no abort, no wait on a pipe.
TEST_F(ExchangeTest, RecordThatIsNoFileIsRefusedAtOnce)
{
    const Person user = person("user");
    ASSERT_NO_FATAL_FAILURE(GivePad(user, SampleBytes(1 << 16, 21)));
    ASSERT_EQ(RunAs(user, WithPassword(user, {"text-encrypt"}), "first").exitCode, 0);
    fs::remove(user.recordPath());
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a folder");
        if (pipe)
            ASSERT_EQ(::mkfifo(user.recordPath().c_str(), 0600), 0);
        else
            fs::create_directory(user.recordPath());
        const CliResult result = RunAs(user, WithPassword(user, {"text-encrypt"}), "more", 20000);
        EXPECT_EQ(result.exitCode, 1) << "(-1: killed while waiting, 134: aborted)";
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(Contains(result.err, "'" + user.recordPath() + "'")) << result.err;
        fs::remove(user.recordPath());
    }
}

// A record that others could replace could hand out spent pad.
TEST_F(ExchangeTest, StateFolderOthersMayWriteInIsNotTrusted)
{
    const Person user = person("user");
    ASSERT_NO_FATAL_FAILURE(GivePad(user, SampleBytes(1 << 16, 17)));
    const CliResult sent = RunAs(user, WithPassword(user, {"text-encrypt"}), "first");
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    const std::string record = ReadText(user.recordPath());
    fs::permissions(user.recordFolder(), fs::perms::all);
    for (const char* command : {"text-encrypt", "text-decrypt"}) {
        const CliResult result = RunAs(user, WithPassword(user, {command}), sent.out);
        EXPECT_EQ(result.exitCode, 1) << command;
        EXPECT_EQ(result.out, "") << command;
        EXPECT_TRUE(Contains(result.err, "does not belong to you or others may write in it")) << result.err;
    }
    EXPECT_EQ(ReadText(user.recordPath()), record);
}

// A pipe given as a key file is refused at once instead of being waited on.
TEST_F(ExchangeTest, PipeIsNoKeyToCheck)
{
    const Person user = person("user");
    ASSERT_EQ(::mkfifo(user.file("pipe.pad").c_str(), 0600), 0);
    for (const char* command : {"check", "stats"}) {
        const CliResult result = RunAs(user, {"key", command, "pipe.pad"}, {}, 20000);
        EXPECT_EQ(result.exitCode, 1) << command << " (-1: it waited on the pipe and was killed)";
        EXPECT_TRUE(Contains(result.err, "not a regular file")) << command << ": " << result.err;
    }
}

} // namespace
} // namespace qmtest
