// The key session as two people use it, each with a home of their own (settings file and record
// of positions) and a copy of one pad: every command reaches the ledger through the session, so a
// reply never spends the pad of the message it answers.

#include "ops/KeySession.h"
#include "armor/Ascii6Text.h"
#include "engine/Encrypt.h"
#include "ops/KeyHistory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

using namespace qm;

class PasswordOnlyUi : public TextCryptUi {
public:
    std::optional<std::string_view> askPassword(bool) override { return std::string_view("pw"); }
    void discardPassword() override {}
    void reportShortage(std::int64_t, const KeyRecord&) override { ++failures; }
    void reportLedgerRefusal(const PadFaultMessage&) override { ++failures; }
    void reportSettingsNotSaved(const std::string&) override { ++failures; }
    bool decryptDespiteDoubt() override { return false; }
    int failures = 0;
};

// One person's program: a home with the settings file and the record of positions, and the copy
// of the pad at keyPath made current. at() makes the home the one the ledger uses.
struct Person {
    Person(const std::string& home, const std::string& keyPath) : home(home), session(settings, home + "/quillmark.INI")
    {
        std::filesystem::create_directories(home + "/state");
        at();
        LoadSettings(settings, session.settingsPath());
        EXPECT_TRUE(UseKeyFile(settings, keyPath));
    }
    KeySession& at()
    {
        ::setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
        return session;
    }
    std::string home;
    Settings settings;
    KeySession session;
    PasswordOnlyUi ui;
};

// A writer and a reader with copies of one pad, each in a home of their own.
struct TwoPeople {
    qmtest::TempDir dir;
    qmtest::ScopedEnv stateHome{"XDG_STATE_HOME", dir.path()}; // restored after the test
    bool made = MakeHomes(dir);
    Person writer{dir.file("anna"), dir.file("anna/k.pad")};
    Person reader{dir.file("bob"), dir.file("bob/k.pad")};

    static bool MakeHomes(const qmtest::TempDir& dir)
    {
        std::filesystem::create_directories(dir.file("anna"));
        std::filesystem::create_directories(dir.file("bob"));
        qmtest::writeFile(dir.file("anna/k.pad"), std::string(1 << 16, 'x'));
        return std::filesystem::copy_file(dir.file("anna/k.pad"), dir.file("bob/k.pad"));
    }
};

std::uint32_t OffsetOf(const std::string& cipherText)
{
    const std::vector<std::uint8_t> cipher = Ascii6DecodeText(cipherText);
    return HeaderKeyOffset("pw", qm::kBuiltInParameters, cipher.data());
}

TEST(KeySession, AReplyNeverSpendsThePadOfTheMessageItAnswers)
{
    TwoPeople two;
    Person& writer = two.writer;
    Person& reader = two.reader;

    std::string message;
    ASSERT_EQ(writer.at().encryptText("Treffen um acht", writer.ui, message, false).result, TextResult::Done);
    std::string plain;
    ASSERT_EQ(reader.at().decryptText(Ascii6DecodeText(message), reader.ui, plain).result, TextResult::Done);
    EXPECT_EQ(plain, "Treffen um acht");
    std::string reply;
    ASSERT_EQ(reader.at().encryptText("Ja", reader.ui, reply, false).result, TextResult::Done);

    EXPECT_GE(OffsetOf(reply), OffsetOf(message) + 15) << "the reply starts behind the message's pad";
    EXPECT_EQ(writer.ui.failures + reader.ui.failures, 0);
    // Both settings files hold where the next encryption starts, not only the record.
    Settings saved;
    LoadSettings(saved, reader.session.settingsPath());
    EXPECT_GE(saved.keys[0].consumed, OffsetOf(reply) + 2);
    // A used key is one a new key must not silently replace; an unknown file is not.
    EXPECT_TRUE(writer.at().keyInUse(two.dir.file("anna/k.pad")));
    qmtest::writeFile(two.dir.file("anna/other.pad"), std::string(64, 'y'));
    EXPECT_FALSE(writer.at().keyInUse(two.dir.file("anna/other.pad")));
}

// Each session's runs take the generator of its own settings (RndMul, RndAdd): a message made
// with other parameters reads back only with those.
TEST(KeySession, EachRunTakesTheGeneratorOfItsSettings)
{
    TwoPeople two;
    Person& writer = two.writer;
    Person& reader = two.reader;
    writer.settings.RndMul = reader.settings.RndMul = 69069;
    writer.settings.RndAdd = 1;
    reader.settings.ConsumeKey = 0; // a wrong reading erases nothing

    std::string message;
    ASSERT_EQ(writer.at().encryptText("Treffen um acht", writer.ui, message, false).result, TextResult::Done);
    std::string plain;
    const TextOutcome wrong = reader.at().decryptText(Ascii6DecodeText(message), reader.ui, plain);
    EXPECT_TRUE(wrong.result != TextResult::Done || plain != "Treffen um acht");
    reader.settings.RndAdd = 1;
    ASSERT_EQ(reader.at().decryptText(Ascii6DecodeText(message), reader.ui, plain).result, TextResult::Done);
    EXPECT_EQ(plain, "Treffen um acht");
}

TEST(KeySession, StatisticsReadOnlyRegularFiles)
{
    qmtest::TempDir dir;
    Settings settings;
    const KeySession session(settings, dir.file("quillmark.INI"));
    qmtest::writeFile(dir.file("k.pad"), std::string(4096, 'x'));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    KeyStatistics data, histogram;
    EXPECT_TRUE(session.keyStatistics(dir.file("k.pad"), data, histogram));
    // A folder holds no key, and a pipe would block the reader for good.
    for (const char* name : {"", "pipe", "missing.pad"})
        EXPECT_FALSE(session.keyStatistics(dir.file(name), data, histogram)) << name;
}

// After one message, this side keeps to the second half: the key shows the half's start; the
// first half, used already, cannot be chosen, and the position stays where it was.
TEST(KeySession, ChoosingAHalfMovesTheKeyToWhereItsNextEncryptionStarts)
{
    qmtest::TempDir dir;
    qmtest::ScopedEnv stateHome{"XDG_STATE_HOME", dir.path()};
    qmtest::writeFile(dir.file("k.pad"), std::string(1 << 16, 'x'));
    Person anna(dir.path(), dir.file("k.pad"));
    std::string message;
    ASSERT_EQ(anna.at().encryptText("Hallo", anna.ui, message, false).result, TextResult::Done);

    EXPECT_EQ(anna.at().chooseHalf(PadHalf::Second).change, HalfChange::Changed);
    EXPECT_EQ(anna.settings.keys[0].consumed, 1u << 15);
    EXPECT_EQ(anna.at().chooseHalf(PadHalf::First).change, HalfChange::HalfInUse);
    EXPECT_EQ(anna.settings.keys[0].consumed, 1u << 15);
}

} // namespace
