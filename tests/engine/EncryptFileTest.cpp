/*
 * Drives the file form of the cipher through temporary directories: known answers, how far each
 * run moves the key's consumed position, what a wrong password, spent pad or read-only key does,
 * how short or failing inputs leave the disk, the progress callback, and inputs over a megabyte
 * compared with the buffer form and its authenticated variant. Each test writes a formula pad as a
 * key file, runs EncryptFile between named files and reads the results back. Plain encryptions
 * here add a four-byte header and advance consumed in 8192-byte windows.
 */
#include "EngineTestSupport.h"

#include "engine/Authenticated.h"
#include "engine/CipherDigest.h"
#include "engine/Encrypt.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qmtest::readFile;
using qmtest::writeFile;

// Hex of at most the first n bytes, so rows shorter than n compare in full.
std::string Head(const Bytes& bytes, std::size_t n)
{
    return qmtest::ToHex(bytes.data(), std::min(n, bytes.size()));
}

// k is clamped to the size so a cipher shorter than n never points before its first byte.
std::string Tail(const Bytes& bytes, std::size_t n)
{
    const std::size_t k = std::min(n, bytes.size());
    return qmtest::ToHex(bytes.data() + bytes.size() - k, k);
}

// A row that read past the pad's end is encrypted on a key that repeats the pad (the bytes
// wrapping met), and refused on the pad itself; decrypting on the pad itself still wraps.
TEST(EncryptFile, KnownAnswers)
{
    for (const auto& row : qmtest::KnownAnswers().at("encryptFile")) {
        const qm::RandomParameters parameters{row.at("mul").get<std::uint32_t>(), row.at("add").get<std::uint32_t>()};
        qmtest::TempDir dir;
        auto [start, consumedAfter, pad, wraps, key] = qmtest::KeyOfKnownAnswer(row, dir);
        // File rows give only a length; the plaintext is the formula text of that length.
        const Bytes plain = qmtest::FormulaPlaintext(row.at("length"));
        writeFile(dir.file("plain"), plain);
        const std::string password = qmtest::PasswordFromHex(row.at("passwordHex"));

        ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, password, parameters, dir.file("plain"),
                                    dir.file("cipher"), key))
            << row.dump();
        const Bytes cipher = readFile(dir.file("cipher"));
        ASSERT_EQ(cipher.size(), plain.size() + 4);
        // Only rows that store the whole cipher as a string are compared in full; head and tail
        // are checked on every row.
        if (row.at("cipherHex").is_string()) {
            EXPECT_EQ(qmtest::ToHex(cipher), row.at("cipherHex").get<std::string>());
        }
        EXPECT_EQ(Head(cipher, 64), row.at("cipherHeadHex").get<std::string>());
        EXPECT_EQ(Tail(cipher, 64), row.at("cipherTailHex").get<std::string>());
        EXPECT_EQ(key.consumed, consumedAfter);

        qm::KeyRecord original = qmtest::WriteKey(dir.file("original.pad"), pad, start);
        // Decryption leaves consumed at start, so the re-encryption below begins where the first
        // run did.
        ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, password, parameters, dir.file("cipher"),
                                    dir.file("back"), original));
        EXPECT_EQ(readFile(dir.file("back")), plain);
        EXPECT_EQ(original.consumed, start) << "decrypting keeps consumed";
        qm::PadFault fault;
        // Re-encrypting on the bare pad succeeds only where the row fits it, and a refusal names
        // PadEnded as its fault.
        EXPECT_EQ(qm::EncryptFile(qm::Direction::Encrypt, false, password, parameters, dir.file("plain"),
                                  dir.file("again"), original, {}, &fault),
                  !wraps);
        EXPECT_EQ(fault.kind, wraps ? qm::PadFault::Kind::PadEnded : qm::PadFault::Kind::None);
    }
}

TEST(EncryptFile, EveryRunTakesOneWindowMoreThanItsBlocks)
{
    struct Case {
        std::size_t length;
        std::uint32_t advance;
    };
    // The advance is one 8192-byte window per started block plus one more: 0 bytes take 8192, 100
    // and 8192 take 16384, 8193 takes 24576.
    for (const Case c : {Case{0, 8192}, Case{100, 16384}, Case{8192, 16384}, Case{8193, 24576}}) {
        qmtest::TempDir dir;
        // Starting at 10, off any window boundary, shows the advance is simply added to consumed
        // as it stands.
        qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), qmtest::FormulaPad(50000), 10);
        writeFile(dir.file("plain"), qmtest::FormulaPlaintext(c.length));
        ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, dir.file("plain"),
                                    dir.file("cipher"), key));
        EXPECT_EQ(readFile(dir.file("cipher")).size(), c.length + 4);
        EXPECT_EQ(key.consumed, 10 + c.advance) << c.length;
        // The record has already moved on, yet decryption still returns the text.
        ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters, dir.file("cipher"),
                                    dir.file("back"), key));
        EXPECT_EQ(readFile(dir.file("back")), qmtest::FormulaPlaintext(c.length));
    }
}

TEST(EncryptFile, WrongPasswordGivesOtherBytesOfTheSameLength)
{
    qmtest::TempDir dir;
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), qmtest::FormulaPad(50000));
    const Bytes plain = qmtest::FormulaPlaintext(1000);
    writeFile(dir.file("plain"), plain);
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, "right", qm::kBuiltInParameters, dir.file("plain"),
                                dir.file("cipher"), key));
    // "Right" differs from "right" only in case; decryption still reports success and keeps the
    // length, so the plain form does not reject this password and only yields other bytes.
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, "Right", qm::kBuiltInParameters, dir.file("cipher"),
                                dir.file("back"), key));
    const Bytes back = readFile(dir.file("back"));
    EXPECT_EQ(back.size(), plain.size());
    EXPECT_NE(back, plain);
}

TEST(EncryptFile, ConsumptionSpendsThePad)
{
    qmtest::TempDir dir;
    const Bytes pad = qmtest::FormulaPad(30000);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 1000);
    const Bytes plain = qmtest::FormulaPlaintext(500);
    writeFile(dir.file("plain"), plain);
    // Consumption on: the pad bytes this run used are overwritten in the key file.
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, true, "pw", qm::kBuiltInParameters, dir.file("plain"),
                                dir.file("cipher"), key));
    Bytes spent = pad;
    // 500 bytes from 1000 take one block plus one window, 2 × 8192 = 16384 pad bytes, which become
    // 0xFF while the rest of the file is untouched.
    std::fill(spent.begin() + 1000, spent.begin() + 1000 + 16384, 0xFF);
    EXPECT_EQ(readFile(key.path), spent);

    // The key file no longer holds the pad bytes the cipher used.
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters, dir.file("cipher"),
                                dir.file("back"), key));
    EXPECT_NE(readFile(dir.file("back")), plain);
    // Putting the pad back lets a decryption with consumption on recover the text once.
    writeFile(key.path, pad);
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, true, "pw", qm::kBuiltInParameters, dir.file("cipher"),
                                dir.file("back"), key));
    EXPECT_EQ(readFile(dir.file("back")), plain);
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, true, "pw", qm::kBuiltInParameters, dir.file("cipher"),
                                dir.file("again"), key));
    EXPECT_NE(readFile(dir.file("again")), plain) << "decrypting with consumption on spends the pad too";
}

TEST(EncryptFile, ReadOnlyKeyWithConsumptionSucceedsAndStaysUnchanged)
{
    qmtest::TempDir dir;
    const Bytes pad = qmtest::FormulaPad(30000);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad);
    // The key file is made read-only, so its pad cannot be overwritten even though consumption is
    // asked for below.
    ASSERT_EQ(::chmod(key.path.c_str(), 0444), 0);
    writeFile(dir.file("plain"), qmtest::FormulaPlaintext(300));
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, true, "pw", qm::kBuiltInParameters, dir.file("plain"),
                                dir.file("cipher"), key));
    EXPECT_EQ(readFile(key.path), pad);
    // 300 bytes take one block plus one window, 2 × 8192 = 16384.
    EXPECT_EQ(key.consumed, 16384u);
    // Since nothing was spent, decrypting with consumption on still finds the pad intact.
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, true, "pw", qm::kBuiltInParameters, dir.file("cipher"),
                                dir.file("back"), key));
    EXPECT_EQ(readFile(dir.file("back")), qmtest::FormulaPlaintext(300));
}

TEST(EncryptFile, DecryptingShortInputs)
{
    qmtest::TempDir dir;
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), qmtest::FormulaPad(30000));
    writeFile(dir.file("empty"), Bytes{});
    // Empty plaintext encrypts to the four-byte header alone, which decrypts to an empty file.
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, dir.file("empty"),
                                dir.file("header"), key));
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters, dir.file("header"),
                                dir.file("out"), key));
    EXPECT_TRUE(readFile(dir.file("out")).empty());

    const Bytes header = readFile(dir.file("header"));
    // Each prefix of 0 to 3 header bytes is too short to decrypt.
    for (std::size_t length = 0; length < 4; ++length) {
        writeFile(dir.file("short"), Bytes(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(length)));
        // Pre-filled so the check below can tell whether a failed run touched it.
        writeFile(dir.file("out"), Bytes{1, 2, 3});
        EXPECT_FALSE(qm::EncryptFile(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters, dir.file("short"),
                                     dir.file("out"), key))
            << length;
        EXPECT_EQ(readFile(dir.file("out")), (Bytes{1, 2, 3})) << "a failed run leaves the old output whole";
    }
}

TEST(EncryptFile, FailuresLeaveConsumedAndInputAlone)
{
    qmtest::TempDir dir;
    const Bytes plain = qmtest::FormulaPlaintext(100);
    writeFile(dir.file("plain"), plain);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), qmtest::FormulaPad(30000), 77);

    // A missing input fails before any output file is created.
    EXPECT_FALSE(qm::EncryptFile(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, dir.file("missing"),
                                 dir.file("out"), key));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));

    qm::KeyRecord unreadable = qmtest::WriteKey(dir.file("locked.pad"), qmtest::FormulaPad(30000), 77);
    // Mode 0 makes the key file unreadable; the run fails with consumed unchanged and no output.
    ASSERT_EQ(::chmod(unreadable.path.c_str(), 0), 0);
    EXPECT_FALSE(qm::EncryptFile(qm::Direction::Encrypt, true, "pw", qm::kBuiltInParameters, dir.file("plain"),
                                 dir.file("out"), unreadable));
    EXPECT_EQ(unreadable.consumed, 77u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));

    // An empty pad with consumed 77 refuses a 100-byte text and keeps consumed.
    qm::KeyRecord empty = qmtest::WriteKey(dir.file("empty.pad"), {}, 77);
    EXPECT_FALSE(qm::EncryptFile(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, dir.file("plain"),
                                 dir.file("out"), empty));
    EXPECT_EQ(empty.consumed, 77u);

    // sub exists so that sub/../plain resolves to the input.
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(dir.file("plain").c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(::link(dir.file("plain").c_str(), dir.file("hard").c_str()), 0);
    // Five spellings of the input as output: the path itself, two non-canonical paths, a symbolic
    // link and a hard link; each is refused in both directions with consumption on, and the input
    // keeps its bytes.
    for (const std::string& output : {dir.file("plain"), dir.path() + "/./plain", dir.path() + "/sub/../plain",
                                      dir.file("link"), dir.file("hard")}) {
        for (const qm::Direction direction : {qm::Direction::Decrypt, qm::Direction::Encrypt})
            EXPECT_FALSE(qm::EncryptFile(direction, true, "pw", qm::kBuiltInParameters, dir.file("plain"), output, key))
                << output;
        EXPECT_EQ(readFile(dir.file("plain")), plain) << output;
    }
    // None of these failures advanced consumed or spent any pad byte.
    EXPECT_EQ(key.consumed, 77u);
    EXPECT_EQ(readFile(key.path), qmtest::FormulaPad(30000));
}

TEST(EncryptFile, ReportsProgressPerBlockAndStopsWhenAsked)
{
    qmtest::TempDir dir;
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), qmtest::FormulaPad(90000));
    writeFile(dir.file("plain"), qmtest::FormulaPlaintext(20000));
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    // The callback gets bytes done and bytes total after each block; returning false lets the run
    // go on.
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, dir.file("plain"),
                                dir.file("cipher"), key, [&](std::int64_t done, std::int64_t total) {
                                    calls.emplace_back(done, total);
                                    return false;
                                }));
    // 20000 bytes are two full 8192-byte blocks and a last block of 3616, so three calls.
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{8192, 20000}, {16384, 20000}, {20000, 20000}};
    EXPECT_EQ(calls, expected);

    const Bytes complete = readFile(dir.file("cipher"));
    calls.clear();
    // Reset so the second run starts at the same pad position as the first.
    key.consumed = 0;
    EXPECT_FALSE(qm::EncryptFile(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, dir.file("plain"),
                                 dir.file("cipher"), key, [&](std::int64_t done, std::int64_t total) {
                                     calls.emplace_back(done, total);
                                     // Returning true asks the run to stop after the first block.
                                     return true;
                                 }));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(readFile(dir.file("cipher")), complete) << "a stopped run replaces no output";
    EXPECT_EQ(key.consumed, 8192u) << "a stopped run still records the pad it read";
}

} // namespace

namespace {

// Files larger than a chunk are read ahead and written behind on another thread: around the
// chunks' limits both file forms still give the bytes of the buffer form, and decrypt back, also
// when the authenticated form's tag lies behind the last chunk of data.
TEST(EncryptFile, FilesAcrossTheDiskChunksMatchTheBufferForm)
{
    constexpr std::size_t kMiB = 1 << 20;
    // Lengths just under, at and over one and two MiB; 2 MiB - 4 plus the four-byte header makes
    // the cipher file exactly 2 MiB.
    for (const std::size_t length : {kMiB - 1, kMiB, 2 * kMiB - 4, 2 * kMiB, 2 * kMiB + 100}) {
        SCOPED_TRACE(length);
        qmtest::TempDir dir;
        const Bytes pad = qmtest::FormulaPad(3 * kMiB);
        const Bytes plain = qmtest::FormulaPlaintext(length);
        writeFile(dir.file("plain"), plain);
        // The buffer form takes an int32 length; every length here fits.
        const auto size = static_cast<std::int32_t>(length);

        // The digest of the cipher data, taken as the chunks are written (beside the cipher for
        // the larger ones), is that of the data between header and tag.
        std::uint64_t digest = 0;
        qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 100);
        // The last argument receives the digest of the cipher data as written.
        ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, dir.file("plain"),
                                    dir.file("p.qmk"), key, {}, nullptr, -1, &digest));
        // Rewriting k.pad with the same pad gives a second record at 100, so the buffer form
        // starts where the file form did.
        qm::KeyRecord bufferKey = qmtest::WriteKey(dir.file("k.pad"), pad, 100);
        Bytes cipher(length + 4);
        ASSERT_EQ(qm::EncryptBuffer(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, size, plain.data(),
                                    cipher.data(), bufferKey),
                  size + 4);
        // Compared with == inside EXPECT_TRUE so a mismatch does not print both multi-megabyte
        // vectors.
        EXPECT_TRUE(readFile(dir.file("p.qmk")) == cipher);
        // The digest covers only the length bytes after the four-byte header.
        EXPECT_EQ(digest, qm::CipherDigest(cipher.data() + 4, length));
        // key has advanced past 100 yet decrypts the file, as in the smaller tests.
        ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters, dir.file("p.qmk"),
                                    dir.file("p.back"), key));
        EXPECT_TRUE(readFile(dir.file("p.back")) == plain);

        qm::KeyRecord authKey = qmtest::WriteKey(dir.file("k.pad"), pad, 100);
        ASSERT_TRUE(qm::EncryptFileAuthenticated(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters,
                                                 dir.file("plain"), dir.file("a.qmk"), authKey, {}, nullptr, -1,
                                                 &digest));
        // The authenticated output is kAuthOverhead bytes longer than the text, and its cipher
        // data starts kAuthPrefixSize bytes in.
        Bytes sealed(length + qm::kAuthOverhead);
        // A fresh record at 100 again, since the buffer run above advanced bufferKey.
        bufferKey = qmtest::WriteKey(dir.file("k.pad"), pad, 100);
        ASSERT_EQ(qm::EncryptBufferAuthenticated(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, size,
                                                 plain.data(), sealed.data(), bufferKey),
                  size + static_cast<std::int32_t>(qm::kAuthOverhead));
        EXPECT_TRUE(readFile(dir.file("a.qmk")) == sealed);
        EXPECT_EQ(digest, qm::CipherDigest(sealed.data() + qm::kAuthPrefixSize, length));
        qm::AuthFailure failure;
        // On failure the reason in failure.error is printed with the assertion.
        ASSERT_TRUE(qm::EncryptFileAuthenticated(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters,
                                                 dir.file("a.qmk"), dir.file("a.back"), authKey, {}, &failure))
            << static_cast<int>(failure.error);
        EXPECT_TRUE(readFile(dir.file("a.back")) == plain);
    }
}

} // namespace
