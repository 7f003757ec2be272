/*
 * Checks the in-memory form of the cipher against recorded known answers, its own length and
 * pad-position rules, the file form, and two concurrent runs with different generator parameters.
 * Each test writes its pad to a temporary key file and passes EncryptBuffer a KeyRecord whose
 * consumed field is the pad position to start from. Encrypting returns the input length plus a
 * four-byte header, decrypting returns the input length minus it, and a refusal returns -1. Tests
 * copy a record where two runs must start from the same position, because encrypting advances
 * consumed in place.
 */
#include "EngineTestSupport.h"

#include "engine/Encrypt.h"
#include "platform/Win1252.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// EncryptBuffer takes and returns int32 lengths, so vector sizes are narrowed here to compare
// directly with its return value.
std::int32_t Size(const Bytes& b)
{
    return static_cast<std::int32_t>(b.size());
}

// As for the file form: a row that read past the pad's end is encrypted on a key repeating the
// pad, refused on the pad itself, and decrypted on the pad itself.
TEST(EncryptBuffer, KnownAnswers)
{
    for (const auto& row : qmtest::KnownAnswers().at("encryptBuffer")) {
        const qm::RandomParameters parameters{row.at("mul").get<std::uint32_t>(), row.at("add").get<std::uint32_t>()};
        qmtest::TempDir dir;
        // start is where key begins; consumedAfter is where a run from start must end; wraps marks
        // a row whose key repeats the pad.
        auto [start, consumedAfter, pad, wraps, key] = qmtest::KeyOfKnownAnswer(row, dir);
        std::string text;
        // The row's text is stored as UTF-8 and becomes Windows-1252 bytes before encrypting; a
        // row whose text cannot be converted fails here.
        ASSERT_TRUE(qm::Utf8ToWin1252(row.at("textUtf8").get<std::string>(), text));
        const Bytes plain(text.begin(), text.end());
        const std::string password = qmtest::PasswordFromHex(row.at("passwordHex"));

        // Four bytes longer than the text for the header, and the call must fill the buffer
        // exactly.
        Bytes cipher(plain.size() + 4);
        ASSERT_EQ(qm::EncryptBuffer(qm::Direction::Encrypt, false, password, parameters, Size(plain), plain.data(),
                                    cipher.data(), key),
                  Size(cipher));
        EXPECT_EQ(qmtest::ToHex(cipher), row.at("cipherHex").get<std::string>()) << row.dump();
        EXPECT_EQ(key.consumed, consumedAfter);

        // A fresh record at start on the bare pad, so decrypting and re-encrypting below begin
        // where the first run began.
        qm::KeyRecord original = qmtest::WriteKey(dir.file("original.pad"), pad, start);
        Bytes back(plain.size());
        ASSERT_EQ(qm::EncryptBuffer(qm::Direction::Decrypt, false, password, parameters, Size(cipher), cipher.data(),
                                    back.data(), original),
                  Size(plain));
        EXPECT_EQ(back, plain);
        // Decrypting leaves consumed at start, so the re-encryption that follows reads the same
        // pad bytes as the first run.
        EXPECT_EQ(original.consumed, start);
        qm::PadFault fault;
        Bytes again(cipher.size());
        EXPECT_EQ(qm::EncryptBuffer(qm::Direction::Encrypt, false, password, parameters, Size(plain), plain.data(),
                                    again.data(), original, &fault),
                  wraps ? -1 : Size(cipher));
        EXPECT_EQ(fault.kind, wraps ? qm::PadFault::Kind::PadEnded : qm::PadFault::Kind::None);
        EXPECT_EQ(original.consumed, wraps ? start : consumedAfter) << "a refusal reads no pad";
    }
}

TEST(EncryptBuffer, LengthsAndConsumption)
{
    qmtest::TempDir dir;
    // 990 + 37 = 1027 ends the text on the pad's last byte, the longest run this start allows.
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), qmtest::FormulaPad(1027), 990);
    const Bytes plain = qmtest::FormulaPlaintext(37);
    Bytes cipher(41);
    ASSERT_EQ(qm::EncryptBuffer(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, 37, plain.data(),
                                cipher.data(), key),
              41);
    EXPECT_EQ(key.consumed, 990u + 37u) << "exactly the text's length, up to the pad's last byte";

    Bytes back(37);
    // consumed is already 1027 here, at the pad's end, yet the text comes back, so the position
    // decryption uses is not taken from consumed.
    EXPECT_EQ(qm::EncryptBuffer(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters, 41, cipher.data(),
                                back.data(), key),
              37);
    EXPECT_EQ(back, plain);
    // Four bytes are a bare header and decrypt to zero bytes; three bytes cannot hold the header
    // and are refused with -1.
    EXPECT_EQ(qm::EncryptBuffer(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters, 4, cipher.data(),
                                back.data(), key),
              0);
    EXPECT_EQ(qm::EncryptBuffer(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters, 3, cipher.data(),
                                back.data(), key),
              -1);
    EXPECT_EQ(key.consumed, 1027u);

    Bytes header(4);
    // Zero bytes with a null input produce only the header, and succeed even with consumed at the
    // pad's end because no pad byte is read.
    EXPECT_EQ(
        qm::EncryptBuffer(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, 0, nullptr, header.data(), key),
        4);
    EXPECT_EQ(key.consumed, 1027u);

    // An empty pad with consumed 5, already past its size: a non-empty text is refused and
    // consumed stays where it was.
    qm::KeyRecord empty = qmtest::WriteKey(dir.file("empty.pad"), {}, 5);
    EXPECT_EQ(qm::EncryptBuffer(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, 37, plain.data(),
                                cipher.data(), empty),
              -1);
    EXPECT_EQ(empty.consumed, 5u);
}

// Consumption off, the file form and the buffer form of the same plaintext are the same bytes:
// below, at and above one block, and up to the pad's last byte. Where the data would need pad
// beyond the pad's end, both refuse before reading any pad.
TEST(EncryptBuffer, EqualsTheFileForm)
{
    struct Case {
        std::size_t length;
        std::size_t padSize;
        std::uint32_t start;
    };
    // 8191, 8192 and 8193 straddle one block; {20000, 20000, 0} ends on the pad's last byte; the
    // last three need more than remains, e.g. 11000 + 20000 = 31000 > 12345.
    const Case cases[] = {{0, 40000, 3},         {1, 40000, 3},     {5000, 40000, 3},    {8191, 40000, 100},
                          {8192, 40000, 0},      {8193, 40000, 77}, {20000, 40000, 9},   {20000, 20000, 0},
                          {20000, 12345, 11000}, {9000, 700, 650},  {20000, 16384, 8192}};
    for (const Case& c : cases) {
        qmtest::TempDir dir;
        const Bytes plain = qmtest::FormulaPlaintext(c.length);
        qmtest::writeFile(dir.file("plain"), plain);
        qm::KeyRecord fileKey = qmtest::WriteKey(dir.file("k.pad"), qmtest::FormulaPad(c.padSize), c.start);
        // A copy, so both forms start from the same consumed and their outputs can be compared
        // byte for byte.
        qm::KeyRecord bufferKey = fileKey;
        // Fit depends only on start plus length, for the file form as well, so {20000, 20000, 0}
        // must succeed there too.
        const bool fits = c.start + c.length <= c.padSize;
        qm::PadFault fileFault;
        qm::PadFault bufferFault;
        ASSERT_EQ(qm::EncryptFile(qm::Direction::Encrypt, false, "same", qm::kBuiltInParameters, dir.file("plain"),
                                  dir.file("cipher"), fileKey, {}, &fileFault),
                  fits);
        Bytes cipher(c.length + 4);
        ASSERT_EQ(qm::EncryptBuffer(qm::Direction::Encrypt, false, "same", qm::kBuiltInParameters, Size(plain),
                                    plain.data(), cipher.data(), bufferKey, &bufferFault),
                  fits ? Size(cipher) : -1);
        if (!fits) {
            EXPECT_EQ(fileFault.kind, qm::PadFault::Kind::PadEnded) << c.length << "/" << c.padSize;
            EXPECT_EQ(bufferFault.kind, qm::PadFault::Kind::PadEnded);
            EXPECT_EQ(fileKey.consumed, c.start);
            EXPECT_EQ(bufferKey.consumed, c.start);
            EXPECT_EQ(qmtest::readFile(dir.file("cipher")).size(), 0u) << "nothing written";
            continue;
        }
        EXPECT_EQ(qmtest::readFile(dir.file("cipher")), cipher) << c.length << "/" << c.padSize;

        // Either form decrypts what the other made.
        Bytes back(c.length);
        // bufferKey has already advanced past this data; decryption still works from it.
        const Bytes fromFile = qmtest::readFile(dir.file("cipher"));
        ASSERT_EQ(qm::EncryptBuffer(qm::Direction::Decrypt, false, "same", qm::kBuiltInParameters, Size(fromFile),
                                    fromFile.data(), back.data(), bufferKey),
                  Size(plain));
        EXPECT_EQ(back, plain);
        ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, "same", qm::kBuiltInParameters, dir.file("cipher"),
                                    dir.file("back"), fileKey));
        EXPECT_EQ(qmtest::readFile(dir.file("back")), plain);
    }
}

// The generator's parameters belong to each run: runs with different ones going on side by side
// each give what they give alone, and decrypt only with their own.
TEST(EncryptBuffer, RunsWithDifferentParametersSideBySideKeepTheirOwn)
{
    qmtest::TempDir dir;
    const Bytes plain = qmtest::FormulaPlaintext(3000);
    const Bytes pad = qmtest::FormulaPad(4096);
    // The built-in set and a second, different set; the test needs them to give different cipher
    // bytes.
    const qm::RandomParameters parameters[] = {qm::kBuiltInParameters, {69069, 1}};
    const qm::KeyRecord keys[] = {qmtest::WriteKey(dir.file("a.pad"), pad), qmtest::WriteKey(dir.file("b.pad"), pad)};
    Bytes alone[2];
    for (int i = 0; i < 2; ++i) {
        qm::KeyRecord key = keys[i];
        alone[i].resize(plain.size() + 4);
        ASSERT_EQ(qm::EncryptBuffer(qm::Direction::Encrypt, false, "pw", parameters[i], Size(plain), plain.data(),
                                    alone[i].data(), key),
                  Size(alone[i]));
    }
    // If both sets gave the same bytes, the concurrent check below could not tell them apart.
    ASSERT_NE(alone[0], alone[1]);

    std::atomic<int> mismatches{0};
    const auto work = [&](int i) {
        for (int round = 0; round < 40; ++round) {
            // A fresh copy each round, so every round starts at consumed 0 and must reproduce
            // alone[i] exactly.
            qm::KeyRecord key = keys[i];
            Bytes cipher(plain.size() + 4);
            Bytes back(plain.size());
            // Copied before encrypting advances key, so the decryption starts from the record as
            // it was.
            qm::KeyRecord reader = key;
            if (qm::EncryptBuffer(qm::Direction::Encrypt, false, "pw", parameters[i], Size(plain), plain.data(),
                                  cipher.data(), key) != Size(cipher) ||
                cipher != alone[i] ||
                qm::EncryptBuffer(qm::Direction::Decrypt, false, "pw", parameters[i], Size(cipher), cipher.data(),
                                  back.data(), reader) != Size(plain) ||
                back != plain)
                ++mismatches;
        }
    };
    // Each thread uses its own key file, so the two runs share no pad file and differ only in
    // their parameters.
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    EXPECT_EQ(mismatches.load(), 0);

    // The other side's parameters do not give the plaintext back.
    qm::KeyRecord key = keys[0];
    Bytes back(plain.size());
    const std::int32_t got = qm::EncryptBuffer(qm::Direction::Decrypt, false, "pw", parameters[1], Size(alone[0]),
                                               alone[0].data(), back.data(), key);
    // A wrong parameter set may fail outright or return the length with other bytes; either way
    // the text does not come back.
    EXPECT_TRUE(got != Size(plain) || back != plain);
}

} // namespace
