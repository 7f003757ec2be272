/*
 * Tests how a cipher context reads its window from the key's pad file. OpenPad places the run;
 * FillPadWindow reads the next window; ClaimPadWindow checks a data length against what was
 * filled; consumption overwrites every byte read with 0xFF. PadRun keeps the order these need:
 * InitCipherContext with the password "pad", an optional header copied in for decrypting runs,
 * then OpenPad, with CloseCipherContext on destruction. HeaderFor encodes an offset as that
 * password's header, so decrypting runs start where a test wants. Expected windows are written as
 * pad offsets and turned into CountingPad bytes by PadAt.
 */
#include "EngineTestSupport.h"

#include "engine/Cipher.h"
#include "engine/KeyHeader.h"
#include "engine/Pad.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qmtest::readFile;
using qmtest::writeFile;

// Pad byte i is 0x10 + i, so every window byte names the offset it came from.
Bytes CountingPad(std::size_t size)
{
    // The value wraps at 256: in pads of 240 bytes or more, byte 240 is 0x00 again.
    Bytes pad(size);
    for (std::size_t i = 0; i < size; ++i)
        pad[i] = static_cast<std::uint8_t>(0x10 + i);
    return pad;
}

// Offsets may repeat, as they do when an expected window wraps at the pad's end.
Bytes PadAt(const Bytes& pad, std::initializer_list<int> offsets)
{
    Bytes bytes;
    for (const int o : offsets)
        bytes.push_back(pad[static_cast<std::size_t>(o)]);
    return bytes;
}

struct PadRun {
    qm::CipherContext context;
    bool opened = false;

    // mode is cast to qm::Direction, and consume is passed on as a bool, so any non-zero value
    // asks for consumption.
    PadRun(int mode, qm::KeyRecord& key, std::int32_t window, int consume, const std::uint8_t* header = nullptr)
    {
        qm::InitCipherContext(static_cast<qm::Direction>(mode), "pad", qm::kBuiltInParameters, key, window, context);
        // The header is copied after InitCipherContext and before OpenPad, which decrypting runs
        // follow.
        if (header)
            std::copy(header, header + 4, context.header);
        // The constructor asserts nothing, so tests can check refused opens through opened.
        opened = qm::OpenPad(context, consume != 0);
    }
    ~PadRun() { qm::CloseCipherContext(context); }

    Bytes fill()
    {
        // Returns all windowSize bytes, filled or not.
        EXPECT_TRUE(qm::FillPadWindow(context));
        return Bytes(context.window.get(), context.window.get() + context.windowSize);
    }
};

using Header = std::array<std::uint8_t, 4>;

// The header an encryption from offset writes with PadRun's password.
Header HeaderFor(std::uint32_t offset)
{
    // A throwaway context with window size 0 that never opens a pad; it is wiped, not closed.
    qm::KeyRecord key;
    qm::CipherContext context;
    qm::InitCipherContext(qm::Direction::Encrypt, "pad", qm::kBuiltInParameters, key, 0, context);
    Header header;
    qm::EncodeKeyHeader(offset, context.digest, context.headerStateA, context.headerStateB, context.generator,
                        header.data());
    qm::WipeCipherContext(context);
    return header;
}

TEST(Pad, DecryptingWindowsWrapAtThePadsEnd)
{
    struct Case {
        std::size_t padSize;
        std::uint32_t start;
        std::int32_t window;
        std::initializer_list<int> offsets;
        std::int64_t endOffset;
    };
    // Pad 10 from 7 with window 8 reads 7..9, wraps to 0..4 and stops at 5. Pad 3 wraps twice. Pad
    // 16 from 8 ends exactly at 16 without wrapping.
    const Case cases[] = {
        {10, 7, 8, {7, 8, 9, 0, 1, 2, 3, 4}, 5},
        {3, 1, 8, {1, 2, 0, 1, 2, 0, 1, 2}, 3},
        {16, 8, 8, {8, 9, 10, 11, 12, 13, 14, 15}, 16},
        {16, 20, 4, {4, 5, 6, 7}, 8}, // offsets are reduced modulo the pad size
    };
    for (const Case& c : cases) {
        qmtest::TempDir dir;
        const Bytes pad = CountingPad(c.padSize);
        qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 0);
        {
            // The inner scope closes the run before the key and its file are checked.
            PadRun run(0, key, c.window, 0, HeaderFor(c.start).data());
            ASSERT_TRUE(run.opened);
            EXPECT_EQ(run.fill(), PadAt(pad, c.offsets)) << c.padSize << "/" << c.start;
            EXPECT_EQ(run.context.padOffset, c.endOffset);
        }
        EXPECT_EQ(key.consumed, 0u) << "decrypting keeps consumed";
        EXPECT_EQ(readFile(key.path), pad) << "consumption off leaves the key alone";
    }
}

// Encrypting fills a window only up to the pad's end and refuses data that would need more;
// a start beyond the pad's end (the key shrank) is refused before anything is read.
TEST(Pad, EncryptingNeverWraps)
{
    struct Case {
        std::size_t padSize;
        std::uint32_t start;
        std::int32_t window;
        std::int32_t filled; // pad bytes the window holds; -1: refused on opening
        qm::PadFault::Kind refusal;
        std::int64_t at;
        std::uint32_t consumedAfter;
    };
    using Kind = qm::PadFault::Kind;
    // Pad 10 from 7 fills 3 bytes, so 3 can be claimed and 4 fails with PadEnded at 10. A start of
    // 16 on a 16-byte pad fills nothing. A start of 20 is refused on opening with PadShrank at 16.
    // Starts with bit 31 set are refused at the start itself.
    const Case cases[] = {
        {10, 7, 8, 3, Kind::PadEnded, 10, 10},
        {16, 16, 8, 0, Kind::PadEnded, 16, 16},
        {16, 20, 4, -1, Kind::PadShrank, 16, 20},
        {16, 0x80000000u, 4, -1, Kind::StartBeyondLimit, 0x80000000, 0x80000000u},
        {16, 0xFFFFFFF0u, 4, -1, Kind::StartBeyondLimit, 0xFFFFFFF0, 0xFFFFFFF0u},
    };
    for (const Case& c : cases) {
        qmtest::TempDir dir;
        const Bytes pad = CountingPad(c.padSize);
        qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, c.start);
        // Each case runs without and then with consumption, from the same start; consumed ends at
        // consumedAfter in both passes.
        for (const int consume : {0, 1}) {
            key.consumed = c.start;
            {
                PadRun run(1, key, c.window, consume);
                EXPECT_EQ(run.context.fault.kind, c.filled < 0 ? c.refusal : Kind::None) << c.start;
                if (c.filled >= 0) {
                    ASSERT_TRUE(run.opened);
                    ASSERT_TRUE(qm::FillPadWindow(run.context));
                    ASSERT_EQ(run.context.windowFilled, c.filled);
                    // Only the bytes from start to the pad's end are compared; the rest of the
                    // window is not.
                    EXPECT_TRUE(std::equal(pad.begin() + c.start, pad.end(), run.context.window.get()));
                    EXPECT_TRUE(qm::ClaimPadWindow(run.context, c.filled));
                    EXPECT_FALSE(qm::ClaimPadWindow(run.context, c.filled + 1));
                    EXPECT_EQ(run.context.fault.kind, c.refusal);
                }
                EXPECT_EQ(run.context.fault.position, c.at) << c.start;
            }
            EXPECT_EQ(key.consumed, c.consumedAfter) << c.start;
        }
        Bytes spent = pad;
        // Only the consuming pass marks, from start to the pad's end; a start at or past the end
        // marks nothing.
        if (c.start < c.padSize)
            std::fill(spent.begin() + c.start, spent.end(), 0xFF);
        EXPECT_EQ(readFile(key.path), spent) << "only the pad read is marked, never its start again";
    }
}

TEST(Pad, DecryptingAWindowEndingAtThePadsEndIsFollowedByItsStart)
{
    qmtest::TempDir dir;
    const Bytes pad = CountingPad(16);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 0);
    // Window 8 from offset 8 of a 16-byte pad: the first fill reads 8..15, the second wraps to
    // 0..7 and leaves padOffset at 8, and consumption has marked all 16 bytes.
    PadRun run(0, key, 8, 1, HeaderFor(8).data());
    EXPECT_EQ(run.fill(), PadAt(pad, {8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(run.fill(), PadAt(pad, {0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(run.context.padOffset, 8);
    EXPECT_EQ(readFile(key.path), Bytes(16, 0xFF));
}

TEST(Pad, ConsumptionOverwritesEveryByteRead)
{
    qmtest::TempDir dir;
    const Bytes pad = CountingPad(3);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 0);
    {
        // Pad 3 from 1 with window 8: after 1, 2 and 0 the read comes back to bytes it has just
        // marked.
        PadRun run(0, key, 8, 1, HeaderFor(1).data());
        // The consume field holds 1 for any request.
        EXPECT_EQ(run.context.consume, 1);
        Bytes expected = PadAt(pad, {1, 2, 0});
        expected.resize(8, 0xFF); // bytes read a second time are the marks just written
        EXPECT_EQ(run.fill(), expected);
    }
    EXPECT_EQ(readFile(key.path), Bytes(3, 0xFF));

    // Any non-zero consume value asks for consumption.
    const Bytes big = CountingPad(40);
    // Two windows of 10 from offset 5 read 5..24, so bytes 5..24 are marked and consumed ends at
    // 25 whatever the non-zero value.
    for (const int consume : {1, 2, -1}) {
        key = qmtest::WriteKey(dir.file("big.pad"), big, 5);
        {
            PadRun run(1, key, 10, consume);
            EXPECT_EQ(run.context.consume, 1) << consume;
            EXPECT_EQ(run.fill(), Bytes(big.begin() + 5, big.begin() + 15));
            EXPECT_EQ(run.fill(), Bytes(big.begin() + 15, big.begin() + 25));
        }
        Bytes expected = big;
        std::fill(expected.begin() + 5, expected.begin() + 25, 0xFF);
        EXPECT_EQ(readFile(key.path), expected) << consume;
        EXPECT_EQ(key.consumed, 25u);
    }
}

TEST(Pad, ReadOnlyKeyTurnsConsumptionOff)
{
    qmtest::TempDir dir;
    const Bytes pad = CountingPad(32);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 0);
    // With the file read-only the pad still opens, but consumption is off and the file stays
    // unchanged.
    ASSERT_EQ(::chmod(key.path.c_str(), 0444), 0);
    {
        PadRun run(1, key, 8, 1);
        ASSERT_TRUE(run.opened);
        EXPECT_EQ(run.context.consume, 0);
        EXPECT_EQ(run.fill(), Bytes(pad.begin(), pad.begin() + 8));
    }
    EXPECT_EQ(readFile(key.path), pad);
}

TEST(Pad, DecryptingUsesTheHeaderAndKeepsConsumed)
{
    qmtest::TempDir dir;
    const Bytes pad = CountingPad(16);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 4);
    Header header;
    {
        PadRun encrypt(1, key, 4, 0);
        std::copy(encrypt.context.header, encrypt.context.header + 4, header.begin());
        EXPECT_EQ(encrypt.fill(), PadAt(pad, {4, 5, 6, 7}));
    }
    EXPECT_EQ(header, HeaderFor(4));
    EXPECT_EQ(key.consumed, 8u);
    key.consumed = 3;                              // the decrypting side follows the header, not the key
    for (const std::uint32_t offset : {4u, 20u}) { // 20 on a 16-byte pad is read from 4 as well
        PadRun decrypt(0, key, 4, 1, HeaderFor(offset).data());
        EXPECT_EQ(decrypt.fill(), PadAt(pad, {4, 5, 6, 7})) << offset;
        // Consumption marked 4..7, so the pad is written back before the next offset.
        writeFile(key.path, pad);
    }
    EXPECT_EQ(key.consumed, 3u);
    {
        // This header equals HeaderFor(4), checked above, so the run reads 4..7 and marks them.
        PadRun decrypt(0, key, 4, 1, header.data());
        decrypt.fill();
    }
    Bytes spent = pad;
    std::fill(spent.begin() + 4, spent.begin() + 8, 0xFF);
    EXPECT_EQ(readFile(key.path), spent) << "decrypting with consumption on still overwrites";
}

TEST(Pad, UnusableKeys)
{
    qmtest::TempDir dir;
    // A zero-size key never opens, and consumed stays 0.
    qm::KeyRecord empty = qmtest::WriteKey(dir.file("empty.pad"), {}, 0);
    {
        PadRun run(1, empty, 8, 0);
        EXPECT_FALSE(run.opened) << "a key of size 0 cannot be used";
    }
    EXPECT_EQ(empty.consumed, 0u);

    qm::KeyRecord missing;
    // The file does not exist although size and consumed are set, so OpenPad fails.
    missing.path = dir.file("missing.pad");
    missing.size = 100;
    missing.consumed = 7;
    {
        PadRun run(1, missing, 8, 1);
        EXPECT_FALSE(run.opened);
    }
    EXPECT_EQ(missing.consumed, 7u) << "a pad that never opened moves nothing";
}

// A key file that shrinks while it is read fails the run where the pad should still have had
// bytes, instead of going on at the pad's start. Decrypting keeps its rules: a short read wraps,
// an empty one fails.
TEST(Pad, AKeyThatShrankFailsTheRun)
{
    struct Case {
        int mode;
        std::int64_t keptBytes; // what is left of the pad after the first window
        bool filled;
    };
    constexpr std::int32_t kWindow = 65536;
    // Truncation after the first window: encrypting fails with PadShrank at the kept size whether
    // 34464 bytes or none remain past it; decrypting fails only when nothing is left and wraps on
    // the short read at 100000.
    for (const Case c :
         {Case{1, 100000, false}, Case{1, kWindow, false}, Case{0, kWindow, false}, Case{0, 100000, true}}) {
        qmtest::TempDir dir;
        qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), CountingPad(4 * kWindow), 0);
        // Consumption on: no read-ahead, so the pad is read window by window.
        PadRun run(c.mode, key, kWindow, 1, c.mode == 0 ? HeaderFor(0).data() : nullptr);
        ASSERT_TRUE(run.opened);
        ASSERT_TRUE(qm::FillPadWindow(run.context));
        // The file is cut while the run still holds the pad open.
        ASSERT_EQ(::truncate(key.path.c_str(), static_cast<off_t>(c.keptBytes)), 0);
        EXPECT_EQ(qm::FillPadWindow(run.context), c.filled) << c.mode << "/" << c.keptBytes;
        if (!c.filled) {
            EXPECT_EQ(run.context.fault.kind, qm::PadFault::Kind::PadShrank);
            EXPECT_EQ(run.context.fault.position, c.keptBytes);
        }
    }
}

// Data whose header holds an offset with bit 31 set has always been read from the pad's start,
// and must keep decrypting so.
TEST(Pad, DecryptingAnOffsetWithBit31ReadsFromThePadsStart)
{
    qmtest::TempDir dir;
    const Bytes pad = CountingPad(16);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 0);
    // Window 20 on a 16-byte pad from offset 0 reads 0..15 and wraps to 0..3.
    PadRun run(0, key, 20, 0, HeaderFor(0xFFFFFFF0u).data());
    EXPECT_EQ(run.fill(), PadAt(pad, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3}));
}

} // namespace
