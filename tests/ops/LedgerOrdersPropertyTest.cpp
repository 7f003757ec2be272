// Two or three people write to each other over copies of one pad, in whatever order RapidCheck
// draws: encryptions, decryptions of any message (again, one's own, someone else's), damaged or
// removed records, extended and mixed keys, halves agreed on in the middle of an exchange. After every step the
// ledger's promises must hold: no pad byte serves two different messages, no encryption reads pad a decryption erased,
// a decryption that came out right is never replaced by a wrong one, and a refusal changes nothing.
//
// The people keep to what the program cannot check for them: with the whole key, one writes
// only after reading the other's latest message (else two encryptions at one moment meet, which
// halves prevent); a record is removed only without halves (the half goes with it); halves are
// agreed on only when each has read all the other wrote.
//
// QM_PROPERTY_SEQUENCES sets how many sequences run (default 25); RC_PARAMS="seed=N" repeats one.

#include "armor/Ascii6Text.h"
#include "engine/Encrypt.h"
#include "ops/KeyHistory.h"
#include "ops/KeySession.h"
#include "ops/PadRecord.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "support/TempDir.h"

namespace {

using namespace qm;

constexpr std::uint32_t kPadSize = 8192;
constexpr const char* kPassword = "pw";

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    return qmtest::readFile(path);
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    qmtest::writeFile(path, bytes);
}

class ScriptedTextUi : public TextCryptUi {
public:
    std::optional<std::string_view> askPassword(bool) override { return std::string_view(kPassword); }
    void discardPassword() override {}
    void reportShortage(std::int64_t, const KeyRecord&) override {}
    void reportLedgerRefusal(const PadFaultMessage&) override {}
    void reportSettingsNotSaved(const std::string&) override {}
    bool decryptDespiteDoubt() override { return false; }
};

struct Message {
    int sender = 0;
    std::vector<std::uint8_t> cipher;
    std::string plain;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

struct Person {
    std::string home;
    std::string pad;
    bool consume = false;
    PadHalf half = PadHalf::Whole;
    Settings settings;
    std::unique_ptr<KeySession> session;
    ScriptedTextUi ui;
    std::map<std::size_t, std::string> outputs;                  // message → what its decryption gave
    std::set<std::size_t> readRight;                             // messages decrypted to their plain text
    std::vector<std::pair<std::uint64_t, std::uint64_t>> erased; // bytes decryptions set to 0xFF
    std::vector<std::pair<std::uint64_t, std::uint64_t>> known;  // pad its record knows as used
    bool used = false;                                           // any message encrypted or read with the key

    std::string state() const { return home + "/state"; }
    std::string record() const { return state() + "/key-positions"; }
};

struct People {
    int people = 2;
    bool halves = false;
    std::vector<bool> consume;
};

struct Exchange {
    qmtest::TempDir dir;
    std::vector<std::unique_ptr<Person>> people;
    std::vector<Message> messages;
    std::mt19937 random{7};
    bool halves = false;
    std::ostringstream log;

    explicit Exchange(const People& setup) : halves(setup.halves)
    {
        std::vector<std::uint8_t> pad(kPadSize);
        for (std::uint8_t& byte : pad)
            byte = static_cast<std::uint8_t>(random() % 255); // never a run of spent pad
        for (int i = 0; i < setup.people; ++i) {
            auto person = std::make_unique<Person>();
            person->home = dir.file("p" + std::to_string(i));
            std::filesystem::create_directories(person->state());
            person->pad = person->home + "/k.pad";
            WriteBytes(person->pad, pad);
            person->consume = setup.consume[static_cast<std::size_t>(i)];
            person->session = std::make_unique<KeySession>(person->settings, person->home + "/quillmark.INI");
            const PadRecordFolderScope at(person->state());
            LoadSettings(person->settings, person->session->settingsPath());
            person->settings.ConsumeKey = person->consume ? 1 : 0;
            EXPECT_TRUE(UseKeyFile(person->settings, person->pad));
            if (setup.halves) {
                person->half = i == 0 ? PadHalf::First : PadHalf::Second;
                EXPECT_EQ(person->session->chooseHalf(person->half).change, HalfChange::Changed);
            }
            people.push_back(std::move(person));
        }
    }

    std::string randomText(int length)
    {
        std::string text;
        for (int i = 0; i < length; ++i)
            text += static_cast<char>('a' + random() % 26);
        return text;
    }
};

struct Model {
    int people = 2;
};

using Command = rc::state::Command<Model, Exchange>;

// Any number in [low, high), whatever size RapidCheck is at (its ranges grow with the size).
rc::Gen<int> Any(int low, int high)
{
    return rc::gen::resize(100, rc::gen::inRange(low, high));
}

// Fails the sequence with what went wrong, to be read in the shrunk counterexample.
void Require(bool kept, const std::string& broken)
{
    if (!kept)
        RC_FAIL(broken);
}

std::string Range(std::uint64_t start, std::uint64_t end)
{
    return std::to_string(start) + "-" + std::to_string(end);
}

// A refused command leaves the person's pad as it was.
void RequireUnchanged(const std::vector<std::uint8_t>& before, const Person& person, const std::string& what)
{
    Require(ReadBytes(person.pad) == before, what + " changed the pad");
}

struct Encrypt : Command {
    int person;
    int length;
    explicit Encrypt(const Model& model) : person(*Any(0, model.people)), length(*Any(32, 400)) {}
    void run(const Model&, Exchange& exchange) const override
    {
        Person& p = *exchange.people[static_cast<std::size_t>(person)];
        if (!exchange.halves) {
            // With the whole key, one answers only what one read: the latest message of each other.
            std::map<int, std::size_t> latest;
            for (std::size_t i = 0; i < exchange.messages.size(); ++i)
                latest[exchange.messages[i].sender] = i;
            for (const auto& [sender, index] : latest)
                if (sender != person && !p.readRight.count(index))
                    return;
        }
        const PadRecordFolderScope at(p.state());
        const std::vector<std::uint8_t> before = ReadBytes(p.pad);
        const std::string plain = exchange.randomText(length);
        std::string cipherText;
        const TextOutcome outcome = p.session->encryptText(plain, p.ui, cipherText, false);
        if (outcome.result != TextResult::Done) {
            RequireUnchanged(before, p, "a refused encryption");
            return;
        }
        Message message{person, Ascii6DecodeText(cipherText), plain, 0, 0};
        message.start = HeaderKeyOffset(kPassword, qm::kBuiltInParameters, message.cipher.data());
        message.end = message.start + plain.size();
        for (std::size_t i = 0; i < exchange.messages.size(); ++i) {
            const Message& other = exchange.messages[i];
            Require(!(other.start < message.end && message.start < other.end),
                    "pad reuse: message " + std::to_string(exchange.messages.size()) + " of person " +
                        std::to_string(person) + " at " + Range(message.start, message.end) + " meets message " +
                        std::to_string(i) + " at " + Range(other.start, other.end));
        }
        for (const auto& [from, to] : p.erased)
            Require(!(from < message.end && message.start < to), "encrypted at " + Range(message.start, message.end) +
                                                                     " on pad a decryption erased at " +
                                                                     Range(from, to));
        p.used = true;
        p.known.emplace_back(message.start, message.end);
        exchange.messages.push_back(std::move(message));
    }
    void show(std::ostream& os) const override { os << "Encrypt(person " << person << ", " << length << " bytes)"; }
};

struct Decrypt : Command {
    int person;
    int which;
    explicit Decrypt(const Model& model) : person(*Any(0, model.people)), which(*Any(0, 1000)) {}
    void run(const Model&, Exchange& exchange) const override
    {
        if (exchange.messages.empty())
            return;
        const std::size_t index = static_cast<std::size_t>(which) % exchange.messages.size();
        const Message& message = exchange.messages[index];
        Person& p = *exchange.people[static_cast<std::size_t>(person)];
        const PadRecordFolderScope at(p.state());
        const std::vector<std::uint8_t> before = ReadBytes(p.pad);
        std::string plain;
        const TextOutcome outcome = p.session->decryptText(message.cipher, p.ui, plain);
        if (outcome.result != TextResult::Done) {
            RequireUnchanged(before, p, "a refused decryption");
            return;
        }
        p.used = true;
        p.known.emplace_back(message.start, message.end);
        const auto output = p.outputs.find(index);
        Require(output == p.outputs.end() || output->second != message.plain || plain == message.plain,
                "person " + std::to_string(person) + " decrypted message " + std::to_string(index) +
                    " right, then replaced it with a wrong one");
        p.outputs[index] = plain;
        if (plain == message.plain)
            p.readRight.insert(index);
        const std::vector<std::uint8_t> after = ReadBytes(p.pad);
        for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
            if (after[i] == 0xFF && before[i] != 0xFF)
                p.erased.emplace_back(i, i + 1);
    }
    void show(std::ostream& os) const override { os << "Decrypt(person " << person << ", message #" << which << ")"; }
};

// The record damaged as people and programs damage it: the ledger must refuse it whole, change
// nothing, and leave it for the person to look at. Afterwards the person puts it back.
struct DamageRecord : Command {
    int person;
    int kind;
    explicit DamageRecord(const Model& model) : person(*Any(0, model.people)), kind(*Any(0, 3)) {}
    void run(const Model&, Exchange& exchange) const override
    {
        Person& p = *exchange.people[static_cast<std::size_t>(person)];
        const PadRecordFolderScope at(p.state());
        const bool existed = std::filesystem::exists(p.record());
        const std::vector<std::uint8_t> intact = ReadBytes(p.record());
        std::string text(intact.begin(), intact.end());
        if (kind == 0 && !text.empty())
            text[2] = 'q'; // one character of the header
        else if (kind == 1 && text.find('\n') != std::string::npos)
            text.erase(0, text.find('\n') + 1); // the header line gone
        else
            text = "\n";
        qmtest::writeFile(p.record(), text);
        const std::vector<std::uint8_t> damaged = ReadBytes(p.record());
        const std::vector<std::uint8_t> before = ReadBytes(p.pad);
        std::string cipherText;
        const TextOutcome encrypted = p.session->encryptText(exchange.randomText(40), p.ui, cipherText, false);
        Require(encrypted.result != TextResult::Done, "encrypted with a damaged record, kind " + std::to_string(kind));
        if (!exchange.messages.empty()) {
            std::string plain;
            const TextOutcome decrypted = p.session->decryptText(exchange.messages.back().cipher, p.ui, plain);
            Require(decrypted.result != TextResult::Done,
                    "decrypted with a damaged record, kind " + std::to_string(kind));
        }
        RequireUnchanged(before, p, "a refusal over a damaged record");
        Require(ReadBytes(p.record()) == damaged, "a damaged record was rewritten");
        if (existed)
            WriteBytes(p.record(), intact);
        else
            std::filesystem::remove(p.record());
    }
    void show(std::ostream& os) const override { os << "DamageRecord(person " << person << ", kind " << kind << ")"; }
};

struct RemoveRecord : Command {
    int person;
    explicit RemoveRecord(const Model& model) : person(*Any(0, model.people)) {}
    void run(const Model&, Exchange& exchange) const override
    {
        if (exchange.halves)
            return;
        Person& p = *exchange.people[static_cast<std::size_t>(person)];
        std::filesystem::remove(p.record());
        // Only the position of its own encryptions stays, in the settings file.
        p.known.clear();
        for (const Message& message : exchange.messages)
            if (message.sender == person)
                p.known.emplace_back(message.start, message.end);
    }
    void show(std::ostream& os) const override { os << "RemoveRecord(person " << person << ")"; }
};

// The two agree on halves in the middle of their exchange, once each has read all the other
// wrote (as with the whole key, they do not while a message is on its way). Each half is granted
// only where its holder's record knows no use of it; if one is refused, the other goes back to
// the whole key.
struct ChooseHalves : Command {
    int first; // who takes the first half
    explicit ChooseHalves(const Model& model) : first(*Any(0, 2)) { RC_PRE(model.people == 2); }
    void run(const Model&, Exchange& exchange) const override
    {
        if (exchange.halves)
            return;
        for (std::size_t i = 0; i < exchange.messages.size(); ++i)
            for (int who = 0; who < 2; ++who)
                if (exchange.messages[i].sender != who &&
                    !exchange.people[static_cast<std::size_t>(who)]->readRight.count(i))
                    return;
        std::vector<int> granted;
        for (int who : {first, 1 - first}) {
            Person& p = *exchange.people[static_cast<std::size_t>(who)];
            const PadHalf half = who == first ? PadHalf::First : PadHalf::Second;
            const PadRecordFolderScope at(p.state());
            const std::vector<std::uint8_t> before = ReadBytes(p.pad);
            const std::uint64_t middle = before.size() / 2;
            const std::uint64_t low = half == PadHalf::First ? 0 : middle;
            const std::uint64_t high = half == PadHalf::First ? middle : before.size();
            bool usedInHalf = false;
            for (const auto& [from, to] : p.known)
                usedInHalf = usedInHalf || (from < high && low < to);
            const HalfChange change = p.session->chooseHalf(half).change;
            RequireUnchanged(before, p, "choosing a half");
            Require(change != HalfChange::Changed || !usedInHalf,
                    "person " + std::to_string(who) + " was given a half it used: " + Range(low, high));
            if (change == HalfChange::Changed)
                granted.push_back(who);
        }
        if (granted.size() == 2) {
            exchange.halves = true;
            exchange.people[static_cast<std::size_t>(first)]->half = PadHalf::First;
            exchange.people[static_cast<std::size_t>(1 - first)]->half = PadHalf::Second;
            return;
        }
        for (int who : granted) {
            Person& p = *exchange.people[static_cast<std::size_t>(who)];
            const PadRecordFolderScope at(p.state());
            Require(p.session->chooseHalf(PadHalf::Whole).change == HalfChange::Changed,
                    "person " + std::to_string(who) + " could not go back to the whole key");
        }
    }
    void show(std::ostream& os) const override { os << "ChooseHalves(first half to person " << first << ")"; }
};

// Everybody appends the same bytes to their copy (where the program lets them).
struct Extend : Command {
    void run(const Model&, Exchange& exchange) const override
    {
        std::vector<std::uint8_t> more(kPadSize / 2);
        for (std::uint8_t& byte : more)
            byte = static_cast<std::uint8_t>(exchange.random() % 255);
        const std::string source = exchange.dir.file("more.bin");
        WriteBytes(source, more);
        for (const auto& p : exchange.people) {
            const PadRecordFolderScope at(p->state());
            const std::vector<std::uint8_t> before = ReadBytes(p->pad);
            const KeyAssembly made =
                p->session->makeKey(true, p->pad, {"file:" + source}, [](const AssemblyProgress&) { return false; });
            if (!made.written)
                RequireUnchanged(before, *p, "a refused extension");
        }
    }
    void show(std::ostream& os) const override { os << "Extend"; }
};

// A person mixes the key; where the program allows it, the key was unused and the person copies
// the pad again afterwards.
struct Mix : Command {
    int person;
    explicit Mix(const Model& model) : person(*Any(0, model.people)) {}
    void run(const Model&, Exchange& exchange) const override
    {
        Person& p = *exchange.people[static_cast<std::size_t>(person)];
        const PadRecordFolderScope at(p.state());
        const std::vector<std::uint8_t> before = ReadBytes(p.pad);
        const RefineOutcome outcome = p.session->mixKey(p.pad, [](const MixProgress&) { return false; });
        if (outcome.result != RefineResult::Done) {
            RequireUnchanged(before, p, "a refused mix");
            return;
        }
        Require(!p.used, "mixed a key that served messages");
        WriteBytes(p.pad, before);
    }
    void show(std::ostream& os) const override { os << "Mix(person " << person << ")"; }
};

int Sequences()
{
    const char* text = std::getenv("QM_PROPERTY_SEQUENCES");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 25;
}

TEST(LedgerOrders, EveryOrderKeepsThePadsPromises)
{
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    if (!std::getenv("RC_PARAMS") || !std::strstr(std::getenv("RC_PARAMS"), "max_success"))
        params.maxSuccess = Sequences();
    params.maxSize = std::min(params.maxSize, 40);
    const auto property = [] {
        People setup;
        setup.people = *Any(2, 4);
        setup.halves = setup.people == 2 && *rc::gen::arbitrary<bool>();
        for (int i = 0; i < setup.people; ++i)
            setup.consume.push_back(*rc::gen::arbitrary<bool>());
        RC_TAG(setup.halves ? "halves" : "whole key");
        Exchange exchange(setup);
        const Model model{setup.people};
        rc::state::check(model, exchange,
                         rc::state::gen::execOneOfWithArgs<Encrypt, Encrypt, Decrypt, Decrypt, DamageRecord,
                                                           RemoveRecord, Extend, Mix, ChooseHalves>());
    };
    rc::detail::TestMetadata metadata;
    metadata.id = "LedgerOrders/EveryOrderKeepsThePadsPromises";
    const rc::detail::TestResult result = rc::detail::checkTestable(property, metadata, params);
    if (!result.template is<rc::detail::SuccessResult>()) {
        std::ostringstream message;
        rc::detail::printResultMessage(result, message);
        FAIL() << message.str() << "\nseed " << params.seed << " (RC_PARAMS=\"seed=" << params.seed << "\" repeats it)";
    }
}

} // namespace
