// The authenticated form: round trips in both shapes (file and buffer), its pad use, and that no
// changed, cut, extended or wrongly keyed message yields output or costs pad.

#include "EngineTestSupport.h"

#include "engine/Authenticated.h"
#include "engine/Encrypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qm::AuthError;
using qm::AuthFailure;
using qmtest::readFile;
using qmtest::writeFile;

// Position that sending keys start from; pad before it stays untouched, which the erasure checks
// rely on when they fill from kStart onward.
constexpr std::uint32_t kStart = 1000;

// Encrypts a buffer in the authenticated form, sizing the output as plaintext plus kAuthOverhead;
// consume is passed straight through (0 off, 1 on).
Bytes EncryptBufferAuth(const Bytes& plain, qm::KeyRecord& key, std::string_view password = "pw", int consume = 0)
{
    Bytes cipher(plain.size() + qm::kAuthOverhead);
    const std::int32_t n =
        qm::EncryptBufferAuthenticated(qm::Direction::Encrypt, consume, password, qm::kBuiltInParameters,
                                       static_cast<std::int32_t>(plain.size()), plain.data(), cipher.data(), key);
    // The engine returns the number of bytes written, which must equal the whole output; a
    // negative result gives an empty vector, so later comparisons fail instead of using unwritten
    // bytes.
    EXPECT_EQ(n, static_cast<std::int32_t>(cipher.size()));
    return n < 0 ? Bytes{} : cipher;
}

TEST(Authenticated, FileAndBufferRoundTripAndAgreeByteForByte)
{
    // Lengths around a block, and a tag key that falls into the window after the data's last one.
    for (const std::size_t length : {0u, 1u, 100u, 8160u, 8161u, 8192u, 8193u, 20000u}) {
        SCOPED_TRACE(length);
        qmtest::TempDir dir;
        const Bytes pad = qmtest::FormulaPad(60000);
        const Bytes plain = qmtest::FormulaPlaintext(length);
        writeFile(dir.file("plain"), plain);
        // A 60000-byte pad from position 1000 leaves room for the longest case, 20000 data bytes
        // plus the 32 tag-key bytes.
        qm::KeyRecord fileKey = qmtest::WriteKey(dir.file("k.pad"), pad, kStart);
        AuthFailure failure;
        ASSERT_TRUE(qm::EncryptFileAuthenticated(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters,
                                                 dir.file("plain"), dir.file("cipher"), fileKey, {}, &failure));
        EXPECT_EQ(failure.error, AuthError::None);
        const Bytes cipher = readFile(dir.file("cipher"));
        // The layout is 11 marker bytes, one version byte, the plain form's length+4 bytes, then a
        // 16-byte tag: 12 + (length + 4) + 16 = length + 32, which also fixes kAuthOverhead at 32.
        ASSERT_EQ(cipher.size(), length + 32);
        EXPECT_TRUE(std::equal(qm::kAuthMarker, qm::kAuthMarker + 11, cipher.begin()));
        EXPECT_EQ(cipher[11], qm::kAuthVersion);
        // The file form moves the key as the plain file form does; the tag key lies inside that.
        qm::KeyRecord plainKey = qmtest::WriteKey(dir.file("p.pad"), pad, kStart);
        ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, dir.file("plain"),
                                    dir.file("plain.qmk"), plainKey));
        EXPECT_EQ(fileKey.consumed, plainKey.consumed);
        // Between marker and tag lies the plain form's cipher data, byte for byte.
        const Bytes plainCipher = readFile(dir.file("plain.qmk"));
        EXPECT_TRUE(std::equal(plainCipher.begin(), plainCipher.end(), cipher.begin() + 12));

        // k.pad is rewritten with fresh pad at kStart, so the buffer shape starts from the same
        // pad and position as the file run and must yield identical bytes.
        qm::KeyRecord bufferKey = qmtest::WriteKey(dir.file("k.pad"), pad, kStart);
        EXPECT_EQ(EncryptBufferAuth(plain, bufferKey), cipher) << "the editor's text and files are one form";
        // The buffer shape moves the key by exactly the data plus 32; for length 100 that is 1000
        // + 132 = 1132.
        EXPECT_EQ(bufferKey.consumed, kStart + length + 32);

        // bufferKey already sits past this message, and decryption still succeeds with it;
        // authenticated reports which form was found.
        bool authenticated = false;
        ASSERT_TRUE(qm::DecryptFileEitherForm(false, "pw", qm::kBuiltInParameters, dir.file("cipher"), dir.file("back"),
                                              bufferKey, {}, &failure, &authenticated));
        EXPECT_TRUE(authenticated);
        EXPECT_EQ(readFile(dir.file("back")), plain);
        // One spare byte keeps the buffer non-empty for length 0; the call must return exactly
        // length, and the resize drops the spare byte before comparing.
        Bytes back(length + 1);
        EXPECT_EQ(qm::DecryptBufferEitherForm(false, "pw", qm::kBuiltInParameters,
                                              static_cast<std::int32_t>(cipher.size()), cipher.data(), back.data(),
                                              bufferKey, &failure, &authenticated),
                  static_cast<std::int32_t>(length));
        back.resize(length);
        EXPECT_EQ(back, plain);
        EXPECT_EQ(bufferKey.consumed, kStart + length + 32) << "decrypting keeps consumed";
    }
}

// Messages in the plain form carry no marker, so the either-form functions must decrypt them as
// plain data and report authenticated as false.
TEST(Authenticated, PlainKnownAnswersStillDecryptAsPlainData)
{
    for (const auto& row : qmtest::KnownAnswers().at("encryptFile")) {
        const qm::RandomParameters parameters{row.at("mul").get<std::uint32_t>(), row.at("add").get<std::uint32_t>()};
        qmtest::TempDir dir;
        // The returned key encrypts; original is a fresh copy of the same pad at the same start,
        // used for decrypting.
        auto [start, consumedAfter, pad, wraps, key] = qmtest::KeyOfKnownAnswer(row, dir);
        const Bytes plain = qmtest::FormulaPlaintext(row.at("length"));
        writeFile(dir.file("plain"), plain);
        const std::string password = qmtest::PasswordFromHex(row.at("passwordHex"));
        ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, password, parameters, dir.file("plain"),
                                    dir.file("cipher"), key));
        qm::KeyRecord original = qmtest::WriteKey(dir.file("original.pad"), pad, start);
        // authenticated starts true so the test sees the call actually clear it.
        bool authenticated = true;
        ASSERT_TRUE(qm::DecryptFileEitherForm(false, password, parameters, dir.file("cipher"), dir.file("back"),
                                              original, {}, nullptr, &authenticated));
        EXPECT_FALSE(authenticated);
        EXPECT_EQ(readFile(dir.file("back")), plain);
    }
}

TEST(Authenticated, PadUseWithConsumption)
{
    qmtest::TempDir dir;
    const Bytes pad = qmtest::FormulaPad(30000);
    const Bytes plain = qmtest::FormulaPlaintext(3000);
    writeFile(dir.file("plain"), plain);
    // The sender's pad: everything its windows read is overwritten, tag key included.
    qm::KeyRecord sender = qmtest::WriteKey(dir.file("sender.pad"), pad, kStart);
    ASSERT_TRUE(qm::EncryptFileAuthenticated(qm::Direction::Encrypt, true, "pw", qm::kBuiltInParameters,
                                             dir.file("plain"), dir.file("cipher"), sender));
    Bytes expected = pad;
    // Spent pad reads as 0xFF: everything from kStart up to the sender's final position is
    // overwritten, and all pad before and after it is unchanged.
    std::fill(expected.begin() + kStart, expected.begin() + sender.consumed, 0xFF);
    EXPECT_EQ(readFile(dir.file("sender.pad")), expected);

    // The receiver's copy loses exactly the message's pad, data and tag key, once verified.
    qm::KeyRecord receiver = qmtest::WriteKey(dir.file("receiver.pad"), pad, 0);
    ASSERT_TRUE(
        qm::DecryptFileEitherForm(true, "pw", qm::kBuiltInParameters, dir.file("cipher"), dir.file("back"), receiver));
    EXPECT_EQ(readFile(dir.file("back")), plain);
    expected = pad;
    std::fill(expected.begin() + kStart, expected.begin() + kStart + 3000 + 32, 0xFF);
    EXPECT_EQ(readFile(dir.file("receiver.pad")), expected);

    // A replay meets its own spent pad: refused, and the earlier output is left alone.
    AuthFailure failure;
    // The output is preset to "kept" so any write by the refused call would show.
    writeFile(dir.file("back"), std::string("kept"));
    EXPECT_FALSE(qm::DecryptFileEitherForm(true, "pw", qm::kBuiltInParameters, dir.file("cipher"), dir.file("back"),
                                           receiver, {}, &failure));
    // The replayed message now meets 0xFF where its data and tag key were, and the refusal is
    // reported as a tag mismatch.
    EXPECT_EQ(failure.error, AuthError::TagMismatch);
    EXPECT_EQ(readFile(dir.file("back")), Bytes({'k', 'e', 'p', 't'}));

    // The buffer shape overwrites its data and tag key too.
    qm::KeyRecord bufferSender = qmtest::WriteKey(dir.file("b.pad"), pad, kStart);
    // Consume is on here; the sender's pad loses 3000 data bytes plus 32, i.e. positions 1000
    // through 4031.
    const Bytes cipher = EncryptBufferAuth(plain, bufferSender, "pw", 1);
    expected = pad;
    std::fill(expected.begin() + kStart, expected.begin() + kStart + 3032, 0xFF);
    EXPECT_EQ(readFile(dir.file("b.pad")), expected);
    qm::KeyRecord bufferReceiver = qmtest::WriteKey(dir.file("b2.pad"), pad, 0);
    Bytes back(plain.size());
    // The receiver's copy, starting at 0, must end up identical to the sender's, since expected
    // still holds the same erased range.
    ASSERT_EQ(qm::DecryptBufferEitherForm(true, "pw", qm::kBuiltInParameters, static_cast<std::int32_t>(cipher.size()),
                                          cipher.data(), back.data(), bufferReceiver),
              3000);
    EXPECT_EQ(back, plain);
    EXPECT_EQ(readFile(dir.file("b2.pad")), expected);
}

// Authenticated encryption needs 32 usable pad bytes right after the data for the tag key. With
// 500 bytes from 1000, a 1532-byte pad fits exactly, 1531 bytes ends the pad one short, and a
// large pad whose 32 bytes after the data are 0xFF is refused as spent.
TEST(Authenticated, EncryptionNeedsFreshPadForTheTagKey)
{
    struct Case {
        std::size_t padSize;
        bool spentKey; // the 32 bytes behind the data are spent pad
        qm::PadFault::Kind fault;
    };
    const std::size_t length = 500;
    for (const Case c : {Case{kStart + length + 32, false, qm::PadFault::Kind::None},
                         Case{kStart + length + 31, false, qm::PadFault::Kind::PadEnded},
                         Case{20000, true, qm::PadFault::Kind::PadSpent}}) {
        SCOPED_TRACE(c.padSize);
        qmtest::TempDir dir;
        Bytes pad = qmtest::FormulaPad(c.padSize);
        if (c.spentKey)
            std::fill(pad.begin() + kStart + length, pad.begin() + kStart + length + 32, 0xFF);
        // Success is expected only in the case that declares no fault.
        const bool fits = c.fault == qm::PadFault::Kind::None;
        writeFile(dir.file("plain"), qmtest::FormulaPlaintext(length));
        qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, kStart);
        AuthFailure failure;
        EXPECT_EQ(qm::EncryptFileAuthenticated(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters,
                                               dir.file("plain"), dir.file("cipher"), key, {}, &failure),
                  fits);
        EXPECT_EQ(failure.pad.kind, c.fault);
        // A refused encryption leaves no cipher file behind.
        EXPECT_EQ(std::filesystem::exists(dir.file("cipher")), fits);
        // k.pad is rewritten so the buffer shape meets the same pad and position as the file shape
        // did.
        qm::KeyRecord bufferKey = qmtest::WriteKey(dir.file("k.pad"), pad, kStart);
        const Bytes plain = qmtest::FormulaPlaintext(length);
        Bytes cipher(length + 32);
        // The buffer shape signals refusal with a negative result and must report the same fault
        // kind.
        EXPECT_EQ(qm::EncryptBufferAuthenticated(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters,
                                                 static_cast<std::int32_t>(length), plain.data(), cipher.data(),
                                                 bufferKey, &failure) >= 0,
                  fits);
        EXPECT_EQ(failure.pad.kind, c.fault);
    }
}

// Every change of a small message: each bit flipped, every length cut off, a byte appended, a
// tag from another message, another password. None may yield output or erase a pad byte, though
// consumption is on; the file and the buffer shape must agree.
TEST(Authenticated, EveryChangeIsRefusedWithoutOutputOrPadErased)
{
    qmtest::TempDir dir;
    const Bytes pad = qmtest::FormulaPad(20000);
    const Bytes plain = qmtest::FormulaPlaintext(40);
    writeFile(dir.file("plain"), plain);
    qm::KeyRecord sender = qmtest::WriteKey(dir.file("sender.pad"), pad, kStart);
    ASSERT_TRUE(qm::EncryptFileAuthenticated(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters,
                                             dir.file("plain"), dir.file("cipher"), sender));
    const Bytes cipher = readFile(dir.file("cipher"));
    // A second message from the same sender key uses the pad after the first one, so its tag
    // differs from the first message's.
    ASSERT_TRUE(qm::EncryptFileAuthenticated(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters,
                                             dir.file("plain"), dir.file("other"), sender));
    const Bytes other = readFile(dir.file("other"));

    struct Variant {
        std::string what;
        Bytes data;
        std::string password = "pw";
    };
    std::vector<Variant> variants;
    // The cipher is 40 + 32 = 72 bytes, giving 576 single-bit variants, then 72 truncations (0 to
    // 71 bytes), one appended byte, one swapped tag and one wrong password.
    for (std::size_t i = 0; i < cipher.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            Bytes changed = cipher;
            changed[i] ^= static_cast<std::uint8_t>(1 << bit);
            variants.push_back({"bit " + std::to_string(bit) + " of byte " + std::to_string(i), changed});
        }
    for (std::size_t n = 0; n < cipher.size(); ++n)
        variants.push_back({"cut to " + std::to_string(n), Bytes(cipher.begin(), cipher.begin() + n)});
    Bytes appended = cipher;
    appended.push_back(0);
    variants.push_back({"byte appended", appended});
    Bytes swapped = cipher;
    // The last 16 bytes are the tag, so this keeps the first message's body under the other
    // message's tag.
    std::copy(other.end() - 16, other.end(), swapped.end() - 16);
    variants.push_back({"tag of another message", swapped});
    // The wrong password differs only in letter case.
    variants.push_back({"wrong password", cipher, "PW"});

    // One receiver key at position 0 with consume on serves every variant; its pad file must stay
    // byte-for-byte the original throughout.
    qm::KeyRecord receiver = qmtest::WriteKey(dir.file("receiver.pad"), pad, 0);
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        writeFile(dir.file("changed"), v.data);
        AuthFailure failure;
        EXPECT_FALSE(qm::DecryptFileEitherForm(true, v.password, qm::kBuiltInParameters, dir.file("changed"),
                                               dir.file("back"), receiver, {}, &failure));
        // Cut below the key header, the data fails as plain data does; anything else says why.
        if (v.data.size() >= 4) {
            EXPECT_TRUE(failure.error == AuthError::TagMismatch || failure.error == AuthError::UnknownVersion)
                << static_cast<int>(failure.error);
        }
        Bytes back(v.data.size() + 1);
        // The buffer shape must refuse every variant as well, returning -1.
        EXPECT_EQ(qm::DecryptBufferEitherForm(true, v.password, qm::kBuiltInParameters,
                                              static_cast<std::int32_t>(v.data.size()), v.data.data(), back.data(),
                                              receiver),
                  -1);
        // The folder listing must be unchanged: no back file or any other file may appear.
        ASSERT_EQ(qmtest::Listing(dir.path()),
                  (std::vector<std::string>{"changed", "cipher", "other", "plain", "receiver.pad", "sender.pad"}));
        // ASSERT stops the loop at the first erased byte, since every later variant would run on
        // damaged pad.
        ASSERT_EQ(readFile(dir.file("receiver.pad")), pad);
    }
    // The unchanged message still decrypts with that very pad.
    ASSERT_TRUE(
        qm::DecryptFileEitherForm(true, "pw", qm::kBuiltInParameters, dir.file("cipher"), dir.file("back"), receiver));
    EXPECT_EQ(readFile(dir.file("back")), plain);
}

// IsAuthenticatedForm is judged on leading bytes. Four flipped marker bits (bits 0, 9, 40, 87)
// still count as authenticated and a fifth does not. A 4-byte prefix of the marker is accepted, 3
// bytes are not, and 11 zero bytes are not.
TEST(Authenticated, FormIsToldByItsMarker)
{
    const Bytes marker(qm::kAuthMarker, qm::kAuthMarker + 11);
    // Bit numbers index the marker as a bit string: bit/8 picks the byte and bit%8 the bit, so 87
    // is byte 10, bit 7 and 40 is byte 5, bit 0.
    auto flipped = [&](std::initializer_list<int> bits) {
        Bytes b = marker;
        for (int bit : bits)
            b[static_cast<std::size_t>(bit / 8)] ^= static_cast<std::uint8_t>(1 << (bit % 8));
        return b;
    };
    struct Case {
        Bytes start;
        bool authenticated;
    };
    for (const Case& c :
         {Case{marker, true}, Case{flipped({0, 9, 40, 87}), true}, Case{flipped({0, 9, 40, 80, 87}), false},
          Case{Bytes(marker.begin(), marker.begin() + 4), true}, Case{Bytes(marker.begin(), marker.begin() + 3), false},
          Case{Bytes(11, 0), false}}) {
        EXPECT_EQ(qm::IsAuthenticatedForm(c.start), c.authenticated) << qmtest::ToHex(c.start);
    }
}

// A changed version byte and a plain-form input are told apart by the error reported when
// decrypting through the authenticated functions.
TEST(Authenticated, UnknownVersionAndPlainDataAreToldApart)
{
    qmtest::TempDir dir;
    const Bytes pad = qmtest::FormulaPad(20000);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, kStart);
    Bytes cipher = EncryptBufferAuth(qmtest::FormulaPlaintext(10), key);
    // Offset 11 holds the version byte; setting it to 2 keeps the marker intact, so the decryption
    // must report an unknown version rather than plain data.
    cipher[11] = 2;
    Bytes back(10);
    AuthFailure failure;
    EXPECT_EQ(qm::EncryptBufferAuthenticated(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters,
                                             static_cast<std::int32_t>(cipher.size()), cipher.data(), back.data(), key,
                                             &failure),
              -1);
    EXPECT_EQ(failure.error, AuthError::UnknownVersion);

    writeFile(dir.file("plain"), qmtest::FormulaPlaintext(10));
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, dir.file("plain"),
                                dir.file("plain.qmk"), key));
    EXPECT_FALSE(qm::EncryptFileAuthenticated(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters,
                                              dir.file("plain.qmk"), dir.file("back"), key, {}, &failure));
    EXPECT_EQ(failure.error, AuthError::NotAuthenticated);
    // The refused file decryption creates no output file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("back")));
}

} // namespace
