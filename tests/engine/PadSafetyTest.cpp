// Encryption refuses pad that is not fresh, whatever its caller checked: a start at 2 GiB or
// beyond, data that would need pad past the pad's end, and spent pad.
#include "EngineTestSupport.h"

#include "engine/Encrypt.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = qm::PadFault::Kind;
using qmtest::readFile;
using qmtest::writeFile;

constexpr std::int64_t kTwoGiB = std::int64_t{1} << 31;

// A key over 2 GiB holds no data there: the file is sparse.
TEST(PadSafety, KeyPositionsFrom2GiBOnAreRefused)
{
    qmtest::TempDir dir;
    const std::string keyPath = dir.file("big.pad");
    writeFile(keyPath, qmtest::FormulaPad(4096));
    ASSERT_EQ(::truncate(keyPath.c_str(), kTwoGiB + 65536), 0);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("unused.pad"), {});
    key.path = keyPath;
    key.size = static_cast<std::uint32_t>(kTwoGiB + 65536);
    const Bytes plain = qmtest::FormulaPlaintext(100);
    writeFile(dir.file("plain"), plain);

    struct Case {
        std::uint32_t start;
        bool encrypts;
    };
    for (const Case c : {Case{0x80000000u - 16384, true}, Case{0x80000000u, false}, Case{0x80000000u + 100, false}}) {
        key.consumed = c.start;
        qm::PadFault fileFault;
        qm::PadFault bufferFault;
        const Bytes earlierOutput = readFile(dir.file("cipher"));
        // Without consumption here: the buffer below starts at the same position, and pad that
        // the file's run had marked spent would be refused there.
        EXPECT_EQ(qm::EncryptFile(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, dir.file("plain"),
                                  dir.file("cipher"), key, {}, &fileFault),
                  c.encrypts)
            << c.start;
        const std::uint32_t afterFile = key.consumed;
        key.consumed = c.start;
        Bytes cipher(plain.size() + 4);
        EXPECT_EQ(qm::EncryptBuffer(qm::Direction::Encrypt, true, "pw", qm::kBuiltInParameters, 100, plain.data(),
                                    cipher.data(), key, &bufferFault),
                  c.encrypts ? 104 : -1);
        if (c.encrypts) {
            EXPECT_EQ(afterFile, 0x80000000u) << "the run ends exactly at the limit";
            continue;
        }
        EXPECT_EQ(fileFault.kind, Kind::StartBeyondLimit);
        EXPECT_EQ(bufferFault.kind, Kind::StartBeyondLimit);
        EXPECT_EQ(fileFault.position, c.start);
        EXPECT_EQ(afterFile, c.start) << "no pad read";
        EXPECT_EQ(key.consumed, c.start);
        EXPECT_EQ(readFile(dir.file("cipher")), earlierOutput) << "a refused run replaces no output";
    }
    // Consumption was on: the pad's start would be marked had it been read again.
    Bytes start(4096);
    std::FILE* file = std::fopen(keyPath.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fread(start.data(), 1, start.size(), file), start.size());
    std::fclose(file);
    EXPECT_EQ(start, qmtest::FormulaPad(4096));
}

// The data is measured on the opened input: an input larger than the pad left (one that grew
// after the caller's check) is refused before any pad is read; an input that cannot be measured
// (a FIFO) is refused without being opened.
TEST(PadSafety, InputsThatOutgrowThePadAreRefusedBeforeReadingIt)
{
    qmtest::TempDir dir;
    const Bytes pad = qmtest::FormulaPad(20000);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 1000);
    writeFile(dir.file("grown"), qmtest::FormulaPlaintext(19001));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN);
    // Should the FIFO ever be opened for reading, a writer comes, so the test fails instead of
    // hanging; the writer never waits itself, since the input is normally refused unopened.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            const int fd = ::open(dir.file("fifo").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const Bytes data(4096, 7);
            (void)!::write(fd, data.data(), data.size());
            ::close(fd);
        }
    });
    struct Case {
        const char* input;
        Kind fault;
    };
    for (const Case c : {Case{"grown", Kind::PadEnded}, Case{"fifo", Kind::None}}) {
        qm::PadFault fault;
        EXPECT_FALSE(qm::EncryptFile(qm::Direction::Encrypt, true, "pw", qm::kBuiltInParameters, dir.file(c.input),
                                     dir.file("cipher"), key, {}, &fault))
            << c.input;
        EXPECT_EQ(fault.kind, c.fault) << c.input;
        EXPECT_EQ(key.consumed, 1000u);
        EXPECT_FALSE(std::filesystem::exists(dir.file("cipher")));
    }
    done = true;
    writer.join();
    EXPECT_EQ(readFile(key.path), pad);
}

// A key file that grew after it was measured: decryption reduces the header's offset modulo the
// recorded size, so encryption starts only below it; below it every run decrypts again.
TEST(PadSafety, StartsAtOrBeyondTheRecordedSizeAreRefused)
{
    qmtest::TempDir dir;
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), qmtest::FormulaPad(20000));
    key.size = 1000;
    const Bytes plain = qmtest::FormulaPlaintext(50);
    for (const std::uint32_t start : {999u, 1000u, 1001u, 5000u}) {
        key.consumed = start;
        Bytes cipher(plain.size() + 4);
        qm::PadFault fault;
        const std::int32_t written = qm::EncryptBuffer(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, 50,
                                                       plain.data(), cipher.data(), key, &fault);
        if (start < key.size) {
            ASSERT_EQ(written, 54) << start;
            Bytes back(plain.size());
            EXPECT_EQ(qm::EncryptBuffer(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters, 54, cipher.data(),
                                        back.data(), key),
                      50);
            EXPECT_EQ(back, plain);
            continue;
        }
        EXPECT_EQ(written, -1) << start;
        EXPECT_EQ(fault.kind, Kind::PadEnded) << start;
        EXPECT_EQ(key.consumed, start);
    }
}

// A run of 0xFF bytes of the threshold's length in the pad the data uses refuses the encryption;
// a shorter run, or one in pad read but not used, does not; decrypting never looks.
TEST(PadSafety, SpentPadIsRecognised)
{
    struct Case {
        std::int64_t runAt; // pad offset, the key starting at 1000
        std::int64_t runLength;
        std::size_t dataLength;
        bool refused;
    };
    const Case cases[] = {
        {5000, qm::kSpentRunLength, 30000, true},
        {5000, qm::kSpentRunLength - 1, 30000, false},
        {1000 + 2 * 8192 - 700, qm::kSpentRunLength, 30000, true}, // across two windows
        {1000, 8192, 30000, true},                                 // a whole window marked by consumption
        {1000 + 30000, 8192, 30000, false},                        // just after the data
        {1100, 5000, 100, false},                                  // in the window, after the data
    };
    for (const Case& c : cases) {
        qmtest::TempDir dir;
        Bytes pad = qmtest::FormulaPad(60000);
        std::fill(pad.begin() + c.runAt, pad.begin() + c.runAt + c.runLength, 0xFF);
        qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 1000);
        const Bytes plain = qmtest::FormulaPlaintext(c.dataLength);
        writeFile(dir.file("plain"), plain);

        qm::PadFault fault;
        EXPECT_EQ(qm::EncryptFile(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, dir.file("plain"),
                                  dir.file("cipher"), key, {}, &fault),
                  !c.refused)
            << c.runAt << "/" << c.runLength;
        EXPECT_EQ(fault.kind, c.refused ? Kind::PadSpent : Kind::None);
        if (c.refused) {
            EXPECT_EQ(fault.position, c.runAt);
        }

        key.consumed = 1000;
        Bytes cipher(plain.size() + 4);
        qm::PadFault bufferFault;
        EXPECT_EQ(qm::EncryptBuffer(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters,
                                    static_cast<std::int32_t>(plain.size()), plain.data(), cipher.data(), key,
                                    &bufferFault),
                  c.refused ? -1 : static_cast<std::int32_t>(cipher.size()));
        EXPECT_EQ(bufferFault, fault);
    }

    // Decrypting reads spent pad like any other.
    qmtest::TempDir dir;
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), Bytes(20000, 0xFF));
    writeFile(dir.file("cipher"), Bytes(3000, 1));
    EXPECT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters, dir.file("cipher"),
                                dir.file("plain"), key));
}

} // namespace
