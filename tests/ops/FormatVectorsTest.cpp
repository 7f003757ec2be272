// The stored formats against the known-answer files of tests/data/vectors (see its README): the
// plain and the authenticated cipher form, binary and as ASCII-6-bit text, the editor's
// ASCII-6-bit text and the record of key positions. Every form is run through every path that
// writes or reads it (buffer, file, armored file), so a change in any one of them fails here.
//
// QUILLMARK_RECORD_VECTORS=FOLDER writes the files again into FOLDER with every "?" replaced by
// what the program gives: that is how the answers were made, once; they were then checked with
// tests/data/vectors/check.py, which computes them without this program.
#include "engine/EngineTestSupport.h"

#include "armor/Ascii6File.h"
#include "armor/Ascii6Text.h"
#include "engine/Authenticated.h"
#include "engine/Encrypt.h"
#include "files/CryptFileArmored.h"
#include "ops/PadRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A vector file: blocks of "name = value" lines, separated by blank lines; "#" starts a comment.
// Values escape CR, LF and the backslash as \r, \n and \\.
class VectorFile {
public:
    // One block's fields: values holds each value unescaped, and lineOf keeps the index of the
    // field's line in m_lines so that a value filled while recording can be written back in place.
    // A key repeated in one block keeps only its last line and value.
    struct Block {
        std::map<std::string, std::size_t> lineOf;
        std::map<std::string, std::string> values;
    };

    // Every line, comments and blank ones included, is kept verbatim in m_lines so that a
    // rewritten file keeps its layout. A blank line closes the current block only if it holds
    // fields, so "a = 1", two blank lines, then "b = 2" make two blocks and no empty one.
    explicit VectorFile(std::string name) : m_name(std::move(name))
    {
        // If the file cannot be opened, the failure is recorded but construction goes on with no
        // blocks, so a test loop over blocks() then runs zero times.
        std::ifstream in(QUILLMARK_TEST_DATA "/vectors/" + m_name);
        EXPECT_TRUE(in.good()) << m_name;
        Block block;
        for (std::string line; std::getline(in, line);) {
            // The separator needs a space on each side, so "a=1" is kept as a plain line and not
            // as a field. The key ends at the first " = ", so a value may itself contain " = ".
            const std::size_t equals = line.find(" = ");
            if (line.empty() || line[0] == '#' || equals == std::string::npos) {
                if (line.empty() && !block.values.empty())
                    m_blocks.push_back(std::exchange(block, {}));
                m_lines.push_back(line);
                continue;
            }
            const std::string key = line.substr(0, equals);
            // Taken before the push_back below, so it is the index this line is about to get.
            block.lineOf[key] = m_lines.size();
            block.values[key] = Unescape(line.substr(equals + 3));
            m_lines.push_back(line);
        }
        // Closes the last block when the file does not end in a blank line.
        if (!block.values.empty())
            m_blocks.push_back(block);
    }

    // Runs when the test's VectorFile leaves scope, after every check has filled its "?". Binary
    // mode keeps '\n' untranslated, and every line, the last included, is ended with LF.
    ~VectorFile()
    {
        if (const char* folder = Recording()) {
            std::ofstream out(std::string(folder) + "/" + m_name, std::ios::binary);
            for (const std::string& line : m_lines)
                out << line << '\n';
        }
    }

    // A reference, so the tests' loops hand check() the same blocks it fills.
    std::vector<Block>& blocks() { return m_blocks; }

    // Compares a field with what the program gave; while recording, fills a "?" instead.
    void check(Block& block, const std::string& key, const std::string& actual)
    {
        // The key is added to any failure message raised below.
        SCOPED_TRACE(key);
        // An ASSERT inside this void helper leaves only check(), not the calling test.
        ASSERT_TRUE(block.values.count(key)) << "missing field";
        // Only a "?" is filled. Values already present are still compared while recording. Because
        // the filled value is stored in block.values, a second check of the same key (buffer, then
        // file) must match the first.
        if (Recording() && block.values[key] == "?") {
            block.values[key] = actual;
            m_lines[block.lineOf[key]] = key + " = " + Escape(actual);
            return;
        }
        EXPECT_EQ(actual, block.values[key]);
    }

    // Read afresh on each call; a non-null result is the folder to write into.
    static const char* Recording() { return std::getenv("QUILLMARK_RECORD_VECTORS"); }

private:
    // A backslash followed by r or n gives CR or LF, and followed by any other character gives
    // that character, so "\\" gives one backslash. A backslash at the very end is kept as it is.
    static std::string Unescape(const std::string& text)
    {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                const char c = text[++i];
                out += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    // The inverse of Unescape for CR, LF and the backslash, so Escape and then Unescape return the
    // original text.
    static std::string Escape(const std::string& text)
    {
        std::string out;
        for (const char c : text)
            out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\\' ? "\\\\" : std::string(1, c);
        return out;
    }

    std::string m_name;
    std::vector<std::string> m_lines;
    std::vector<Block> m_blocks;
};

// "rnd SEED SIZE": SIZE bytes, each the next RandomBelow(state, 256, qm::kBuiltInParameters) from state SEED.
Bytes PadOf(const std::string& description)
{
    std::istringstream in(description);
    std::string kind;
    // If the description lacks numbers, extraction fails and size stays 0, which gives an empty
    // pad.
    qm::RandomState state = 0;
    std::size_t size = 0;
    in >> kind >> state >> size;
    EXPECT_EQ(kind, "rnd");
    // Every byte is drawn from the same state, so the whole pad follows from SEED and SIZE alone.
    Bytes pad(size);
    for (std::uint8_t& byte : pad)
        byte = static_cast<std::uint8_t>(qm::RandomBelow(state, 256, qm::kBuiltInParameters));
    return pad;
}

// "pattern N" (byte i = (i*7 + 3) mod 256) or "hex DIGITS".
Bytes MessageOf(const std::string& description)
{
    // rfind with position 0 is a prefix test: "pattern 5" yields FormulaPlaintext(5).
    if (description.rfind("pattern ", 0) == 0)
        return qmtest::FormulaPlaintext(std::stoul(description.substr(8)));
    EXPECT_EQ(description.rfind("hex ", 0), 0u) << description;
    return qmtest::FromHex(description.substr(4));
}

// "xor AT MASK", "set AT VALUE" (AT below 0 counts from the end), "cut N" (drop the last N
// bytes), "append HEX", "none".
Bytes Damaged(Bytes data, const std::string& damage)
{
    // data is taken by value, so the base cipher kept by the caller is not changed.
    std::istringstream in(damage);
    std::string kind;
    in >> kind;
    // "none" leaves the data as it is.
    if (kind == "none")
        return data;
    if (kind == "append") {
        std::string hex;
        in >> hex;
        const Bytes more = qmtest::FromHex(hex);
        data.insert(data.end(), more.begin(), more.end());
        return data;
    }
    long at = 0;
    unsigned value = 0;
    in >> at >> std::hex >> value;
    // A negative AT counts from the end: with 10 bytes, "xor -2 80" gives index 8, and that byte
    // is flipped by 0x80.
    const std::size_t index = at < 0 ? data.size() + at : static_cast<std::size_t>(at);
    // For "cut", the count was read into at, so "cut 2" on 10 bytes leaves 8. The index is not
    // used in that case.
    if (kind == "cut")
        data.resize(data.size() - static_cast<std::size_t>(at));
    else if (kind == "xor")
        data.at(index) ^= static_cast<std::uint8_t>(value);
    else if (kind == "set")
        data.at(index) = static_cast<std::uint8_t>(value);
    else
        ADD_FAILURE() << "unknown damage " << damage;
    return data;
}

// Bytes become chars one for one, so armored output is compared as exact text, line ends included.
std::string AsText(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The names as they appear in a vector's "refused" field; "?" covers a value outside the listed
// enumerators.
const char* PadFaultName(qm::PadFault::Kind kind)
{
    switch (kind) {
    case qm::PadFault::Kind::None:
        return "none";
    case qm::PadFault::Kind::StartBeyondLimit:
        return "start-beyond-limit";
    case qm::PadFault::Kind::PadEnded:
        return "pad-ended";
    case qm::PadFault::Kind::PadShrank:
        return "pad-shrank";
    case qm::PadFault::Kind::PadSpent:
        return "pad-spent";
    case qm::PadFault::Kind::InputGrew:
        return "input-grew";
    }
    return "?";
}

std::string AuthFailureName(const qm::AuthFailure& failure)
{
    switch (failure.error) {
    case qm::AuthError::None:
        return "none";
    case qm::AuthError::Failed:
        // A failure with a pad fault reports that fault's own name, so the vectors can tell pad
        // problems apart from a plain failure.
        return failure.pad ? PadFaultName(failure.pad.kind) : "failed";
    case qm::AuthError::TagMismatch:
        return "tag-mismatch";
    case qm::AuthError::NotAuthenticated:
        return "not-authenticated";
    case qm::AuthError::UnknownVersion:
        return "unknown-version";
    case qm::AuthError::PadNotErased:
        return "pad-not-erased";
    }
    return "?";
}

// One case's key file and folder. Encryption starts at the case's offset; decryption reads where
// the header says.
struct CaseFiles {
    // Declared first, so the folder exists before the constructor body writes the key file into
    // it.
    qmtest::TempDir dir;
    Bytes pad;
    std::string password;

    explicit CaseFiles(const VectorFile::Block& block)
        : pad(PadOf(block.values.at("pad"))), password(qmtest::PasswordFromHex(block.values.at("password")))
    {
        qmtest::writeFile(dir.file("k.pad"), pad);
    }

    // Builds a fresh record on each call, so every path in a case starts from the same position
    // and their consumed counts can be compared.
    qm::KeyRecord key(std::uint32_t consumed = 0) const
    {
        qm::KeyRecord key;
        key.writable = 1;
        key.consumed = consumed;
        key.size = static_cast<std::uint32_t>(pad.size());
        key.path = dir.file("k.pad");
        return key;
    }
};

std::uint32_t OffsetOf(const VectorFile::Block& block)
{
    // at() throws if the block has no "offset" field.
    return static_cast<std::uint32_t>(std::stoul(block.values.at("offset")));
}

TEST(FormatVectors, PlainFormBinaryAndArmored)
{
    VectorFile vectors("plain.txt");
    for (VectorFile::Block& block : vectors.blocks()) {
        SCOPED_TRACE(block.values["case"]);
        const CaseFiles files(block);
        const Bytes message = MessageOf(block.values["message"]);
        const auto length = static_cast<std::int32_t>(message.size());
        qmtest::writeFile(files.dir.file("message"), message);

        qm::KeyRecord bufferKey = files.key(OffsetOf(block));
        // The buffer holds the message plus four bytes; success below requires exactly length + 4
        // bytes written.
        Bytes cipher(message.size() + 4);
        qm::PadFault bufferFault;
        const std::int32_t written =
            qm::EncryptBuffer(qm::Direction::Encrypt, false, files.password, qm::kBuiltInParameters, length,
                              message.data(), cipher.data(), bufferKey, &bufferFault);
        qm::KeyRecord fileKey = files.key(OffsetOf(block));
        qm::PadFault fileFault;
        const bool fileDone =
            qm::EncryptFile(qm::Direction::Encrypt, false, files.password, qm::kBuiltInParameters,
                            files.dir.file("message"), files.dir.file("cipher"), fileKey, {}, &fileFault);
        qm::KeyRecord armorKey = files.key(OffsetOf(block));
        qm::PadFault armorFault;
        const bool armorDone =
            qm::CryptFileArmored(qm::Direction::Encrypt, false, files.password, qm::kBuiltInParameters,
                                 files.dir.file("message"), files.dir.file("armored"), armorKey, {}, &armorFault);
        // In a refused case all three paths must refuse, and each fault is checked against the one
        // field, so the three must agree.
        if (block.values.count("refused")) {
            EXPECT_EQ(written, -1);
            EXPECT_FALSE(fileDone);
            EXPECT_FALSE(armorDone);
            for (const qm::PadFault* fault : {&bufferFault, &fileFault, &armorFault})
                vectors.check(block, "refused", PadFaultName(fault->kind));
            continue;
        }
        ASSERT_EQ(written, length + 4);
        ASSERT_TRUE(fileDone);
        ASSERT_TRUE(armorDone);
        // The same "cipher" field is checked for the buffer and then for the file, so both must
        // produce the same bytes.
        vectors.check(block, "cipher", qmtest::ToHex(cipher));
        vectors.check(block, "cipher", qmtest::ToHex(qmtest::readFile(files.dir.file("cipher"))));
        vectors.check(block, "armored", AsText(qmtest::readFile(files.dir.file("armored"))));
        vectors.check(block, "consumed-buffer", std::to_string(bufferKey.consumed));
        vectors.check(block, "consumed-file", std::to_string(fileKey.consumed));
        // The armored path is held to the file path's count.
        vectors.check(block, "consumed-file", std::to_string(armorKey.consumed));

        // Back from the recorded bytes, on a key whose position is elsewhere.
        const Bytes recorded = qmtest::FromHex(block.values["cipher"]);
        qm::KeyRecord key = files.key();
        Bytes back(message.size());
        EXPECT_EQ(qm::EncryptBuffer(qm::Direction::Decrypt, false, files.password, qm::kBuiltInParameters, length + 4,
                                    recorded.data(), back.data(), key),
                  length);
        EXPECT_EQ(back, message);
        qmtest::writeFile(files.dir.file("recorded"), recorded);
        // The recorded armored text is written, not the program's output, so the decoding is
        // tested against the vector itself.
        qmtest::writeFile(files.dir.file("recorded.asc"), block.values["armored"]);
        key = files.key();
        EXPECT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, files.password, qm::kBuiltInParameters,
                                    files.dir.file("recorded"), files.dir.file("back"), key));
        EXPECT_EQ(qmtest::readFile(files.dir.file("back")), message);
        key = files.key();
        EXPECT_TRUE(qm::CryptFileArmored(qm::Direction::Decrypt, false, files.password, qm::kBuiltInParameters,
                                         files.dir.file("recorded.asc"), files.dir.file("back.asc"), key));
        EXPECT_EQ(qmtest::readFile(files.dir.file("back.asc")), message);
    }
}

// Decrypts data of the authenticated form by buffer, binary file and armored file; the three must
// agree. Returns the outcome's name and the plaintext.
std::pair<std::string, Bytes> DecryptAuthenticated(const CaseFiles& files, const Bytes& data)
{
    const std::string in = files.dir.file("in");
    const std::string text = files.dir.file("in.asc");
    qmtest::writeFile(in, data);
    // The armored input is encoded from the same bytes, so damaged data reach all three paths
    // identically.
    qmtest::writeFile(text, qm::Ascii6EncodeBytes(data));
    // Leftover outputs are removed so that the absence check below reflects this call alone;
    // removing a file that does not exist is harmless.
    for (const std::string& out : {files.dir.file("out"), files.dir.file("out.asc")})
        std::remove(out.c_str());

    qm::KeyRecord key = files.key();
    qm::AuthFailure bufferFailure;
    Bytes bufferOut(data.size());
    const std::int32_t written = qm::EncryptBufferAuthenticated(
        qm::Direction::Decrypt, false, files.password, qm::kBuiltInParameters, static_cast<std::int32_t>(data.size()),
        data.data(), bufferOut.data(), key, &bufferFailure);
    key = files.key();
    qm::AuthFailure fileFailure;
    const bool fileDone =
        qm::EncryptFileAuthenticated(qm::Direction::Decrypt, false, files.password, qm::kBuiltInParameters, in,
                                     files.dir.file("out"), key, {}, &fileFailure);
    key = files.key();
    qm::AuthFailure armorFailure;
    const bool armorDone =
        qm::CryptFileArmoredAuthenticated(qm::Direction::Decrypt, false, files.password, qm::kBuiltInParameters, text,
                                          files.dir.file("out.asc"), key, {}, &armorFailure);
    const std::string outcome = AuthFailureName(bufferFailure);
    EXPECT_EQ(AuthFailureName(fileFailure), outcome) << "binary file";
    EXPECT_EQ(AuthFailureName(armorFailure), outcome) << "armored file";
    // Each path must succeed exactly when the outcome is "none".
    EXPECT_EQ(written >= 0, outcome == "none");
    EXPECT_EQ(fileDone, outcome == "none");
    EXPECT_EQ(armorDone, outcome == "none");
    if (outcome != "none") {
        // Nothing of refused data appears.
        EXPECT_FALSE(std::ifstream(files.dir.file("out")).good());
        EXPECT_FALSE(std::ifstream(files.dir.file("out.asc")).good());
        return {outcome, {}};
    }
    // Trimmed to the plaintext length before comparing it with the files.
    bufferOut.resize(static_cast<std::size_t>(written));
    EXPECT_EQ(qmtest::readFile(files.dir.file("out")), bufferOut);
    EXPECT_EQ(qmtest::readFile(files.dir.file("out.asc")), bufferOut);
    return {outcome, bufferOut};
}

TEST(FormatVectors, AuthenticatedFormBinaryAndArmored)
{
    VectorFile vectors("authenticated.txt");
    // Holds only the ciphers of cases that decrypted correctly, keyed by case name.
    std::map<std::string, Bytes> ciphers; // by case, for the damaged copies
    for (VectorFile::Block& block : vectors.blocks()) {
        SCOPED_TRACE(block.values["case"]);
        const CaseFiles files(block);
        // A damage case names an earlier case as its base, so the order of blocks in the file
        // matters.
        if (block.values.count("base")) {
            ASSERT_TRUE(ciphers.count(block.values["base"])) << "the base case must come first";
            // Damage is applied to the base's recorded cipher, and the name of the refusal is what
            // the vector checks.
            const Bytes damaged = Damaged(ciphers[block.values["base"]], block.values["damage"]);
            vectors.check(block, "refused", DecryptAuthenticated(files, damaged).first);
            continue;
        }
        const Bytes message = MessageOf(block.values["message"]);
        const auto length = static_cast<std::int32_t>(message.size());
        qmtest::writeFile(files.dir.file("message"), message);

        qm::KeyRecord bufferKey = files.key(OffsetOf(block));
        // Room for the message plus kAuthOverhead, the size the encryption must return.
        Bytes cipher(message.size() + qm::kAuthOverhead);
        qm::AuthFailure bufferFailure;
        const std::int32_t written =
            qm::EncryptBufferAuthenticated(qm::Direction::Encrypt, false, files.password, qm::kBuiltInParameters,
                                           length, message.data(), cipher.data(), bufferKey, &bufferFailure);
        qm::KeyRecord fileKey = files.key(OffsetOf(block));
        qm::AuthFailure fileFailure;
        const bool fileDone = qm::EncryptFileAuthenticated(qm::Direction::Encrypt, false, files.password,
                                                           qm::kBuiltInParameters, files.dir.file("message"),
                                                           files.dir.file("cipher"), fileKey, {}, &fileFailure);
        qm::KeyRecord armorKey = files.key(OffsetOf(block));
        qm::AuthFailure armorFailure;
        const bool armorDone = qm::CryptFileArmoredAuthenticated(
            qm::Direction::Encrypt, false, files.password, qm::kBuiltInParameters, files.dir.file("message"),
            files.dir.file("armored"), armorKey, {}, &armorFailure);
        if (block.values.count("refused")) {
            EXPECT_EQ(written, -1);
            EXPECT_FALSE(fileDone);
            EXPECT_FALSE(armorDone);
            for (const qm::AuthFailure* failure : {&bufferFailure, &fileFailure, &armorFailure})
                vectors.check(block, "refused", AuthFailureName(*failure));
            continue;
        }
        ASSERT_EQ(written, length + qm::kAuthOverhead);
        ASSERT_TRUE(fileDone);
        ASSERT_TRUE(armorDone);
        vectors.check(block, "cipher", qmtest::ToHex(cipher));
        vectors.check(block, "cipher", qmtest::ToHex(qmtest::readFile(files.dir.file("cipher"))));
        vectors.check(block, "armored", AsText(qmtest::readFile(files.dir.file("armored"))));
        vectors.check(block, "consumed-buffer", std::to_string(bufferKey.consumed));
        vectors.check(block, "consumed-file", std::to_string(fileKey.consumed));
        vectors.check(block, "consumed-file", std::to_string(armorKey.consumed));

        const Bytes recorded = qmtest::FromHex(block.values["cipher"]);
        const auto [outcome, back] = DecryptAuthenticated(files, recorded);
        EXPECT_EQ(outcome, "none");
        EXPECT_EQ(back, message);
        // Stored after the round trip, so a refused case never serves as a base.
        ciphers[block.values["case"]] = recorded;
    }
}

TEST(FormatVectors, Ascii6Text)
{
    VectorFile vectors("ascii6.txt");
    for (VectorFile::Block& block : vectors.blocks()) {
        SCOPED_TRACE(block.values["case"]);
        qmtest::TempDir dir;
        // Blocks with "bytes" test encoding both ways and decoding; the other blocks test decoding
        // alone.
        if (block.values.count("bytes")) {
            // Bytes to text, by buffer and by file, and back.
            const Bytes bytes = qmtest::FromHex(block.values["bytes"]);
            vectors.check(block, "text", qm::Ascii6EncodeBytes(bytes));
            qmtest::writeFile(dir.file("bytes"), bytes);
            ASSERT_TRUE(qm::Ascii6EncodeFile(dir.file("bytes"), dir.file("text")));
            vectors.check(block, "text", AsText(qmtest::readFile(dir.file("text"))));
            // Decodes the vector's text rather than the program's encoding.
            EXPECT_EQ(qm::Ascii6DecodeText(block.values["text"]), bytes);
        } else {
            // Text as it may arrive (other line ends, foreign characters, damage) to bytes.
            const std::string text = block.values["text"];
            vectors.check(block, "decoded", qmtest::ToHex(qm::Ascii6DecodeText(text)));
            qmtest::writeFile(dir.file("text"), text);
            ASSERT_TRUE(qm::Ascii6DecodeFile(dir.file("text"), dir.file("bytes")));
            vectors.check(block, "decoded", qmtest::ToHex(qmtest::readFile(dir.file("bytes"))));
        }
    }
}

TEST(FormatVectors, KeyPositionRecord)
{
    VectorFile vectors("record.txt");
    for (VectorFile::Block& block : vectors.blocks()) {
        SCOPED_TRACE(block.values["case"]);
        // parse returns nothing for text it refuses, and "read" records which outcome occurred.
        const std::optional<qm::PadRecord> record = qm::PadRecord::parse(block.values["text"]);
        vectors.check(block, "read", record ? "accepted" : "refused");
        if (record) {
            // The written form may differ from the input; the vector fixes what it must be.
            vectors.check(block, "written", record->text());
            // What is written reads back the same.
            const std::optional<qm::PadRecord> again = qm::PadRecord::parse(record->text());
            ASSERT_TRUE(again);
            EXPECT_EQ(again->text(), record->text());
        }
    }
}

} // namespace
