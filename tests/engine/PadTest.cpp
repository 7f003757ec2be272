#include "EngineTestSupport.h"

#include "engine/Cipher.h"
#include "engine/Pad.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qmtest::readFile;

// Pad byte i is 0x10 + i, so every window byte names the offset it came from.
Bytes CountingPad(std::size_t size)
{
    Bytes pad(size);
    for (std::size_t i = 0; i < size; ++i)
        pad[i] = static_cast<std::uint8_t>(0x10 + i);
    return pad;
}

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

    PadRun(int mode, qm::KeyRecord& key, std::int32_t window, int consume, const std::uint8_t* header = nullptr)
    {
        qm::InitCipherContext(mode, "pad", key, window, context);
        if (header)
            std::copy(header, header + 4, context.header);
        opened = qm::OpenPad(context, consume);
    }
    ~PadRun() { qm::CloseCipherContext(context); }

    Bytes fill()
    {
        EXPECT_TRUE(qm::FillPadWindow(context));
        return Bytes(context.window.get(), context.window.get() + context.windowSize);
    }
};

TEST(Pad, WindowsWrapAtThePadsEnd)
{
    struct Case {
        std::size_t padSize;
        std::uint32_t start;
        std::int32_t window;
        std::initializer_list<int> offsets;
        std::int64_t endOffset;
    };
    const Case cases[] = {
        {10, 7, 8, {7, 8, 9, 0, 1, 2, 3, 4}, 5},
        {3, 1, 8, {1, 2, 0, 1, 2, 0, 1, 2}, 3},
        {16, 8, 8, {8, 9, 10, 11, 12, 13, 14, 15}, 16},
        {16, 20, 4, {4, 5, 6, 7}, 8}, // offsets are reduced modulo the pad size
    };
    for (const Case& c : cases) {
        qmtest::TempDir dir;
        const Bytes pad = CountingPad(c.padSize);
        qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, c.start);
        {
            PadRun run(1, key, c.window, 0);
            ASSERT_TRUE(run.opened);
            EXPECT_EQ(run.fill(), PadAt(pad, c.offsets)) << c.padSize << "/" << c.start;
            EXPECT_EQ(run.context.padOffset, c.endOffset);
        }
        // Closing records the start plus the bytes read, never a position wrapped into used key.
        EXPECT_EQ(key.consumed, c.start + static_cast<std::uint32_t>(c.window));
        EXPECT_EQ(readFile(key.path), pad) << "consumption off leaves the key alone";
    }
}

TEST(Pad, AWindowEndingAtThePadsEndIsFollowedByItsStart)
{
    qmtest::TempDir dir;
    const Bytes pad = CountingPad(16);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 8);
    { PadRun(1, key, 8, 0).fill(); }
    EXPECT_EQ(key.consumed, 16u);
    {
        PadRun next(1, key, 2, 0);
        EXPECT_EQ(next.fill(), PadAt(pad, {0, 1})) << "the following run";
    }
    // Within one run, the next window must not fail on the empty read at the pad's end.
    key.consumed = 8;
    {
        PadRun run(1, key, 8, 1);
        EXPECT_EQ(run.fill(), PadAt(pad, {8, 9, 10, 11, 12, 13, 14, 15}));
        EXPECT_EQ(run.fill(), PadAt(pad, {0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(run.context.padOffset, 8);
    }
    EXPECT_EQ(key.consumed, 24u);
    EXPECT_EQ(readFile(key.path), Bytes(16, 0xFF));
}

TEST(Pad, ConsumptionOverwritesEveryByteRead)
{
    qmtest::TempDir dir;
    const Bytes pad = CountingPad(3);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 1);
    {
        PadRun run(1, key, 8, 1);
        EXPECT_EQ(run.context.consume, 1);
        Bytes expected = PadAt(pad, {1, 2, 0});
        expected.resize(8, 0xFF); // bytes read a second time are the marks just written
        EXPECT_EQ(run.fill(), expected);
    }
    EXPECT_EQ(readFile(key.path), Bytes(3, 0xFF));

    const Bytes big = CountingPad(40);
    key = qmtest::WriteKey(dir.file("big.pad"), big, 5);
    {
        PadRun run(1, key, 10, 1);
        EXPECT_EQ(run.fill(), Bytes(big.begin() + 5, big.begin() + 15));
        EXPECT_EQ(run.fill(), Bytes(big.begin() + 15, big.begin() + 25));
    }
    Bytes expected = big;
    std::fill(expected.begin() + 5, expected.begin() + 25, 0xFF);
    EXPECT_EQ(readFile(key.path), expected);
    EXPECT_EQ(key.consumed, 25u);
}

TEST(Pad, ReadOnlyKeyTurnsConsumptionOff)
{
    qmtest::TempDir dir;
    const Bytes pad = CountingPad(32);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 0);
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
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 20);
    std::uint8_t header[4];
    {
        PadRun encrypt(1, key, 4, 0);
        std::copy(encrypt.context.header, encrypt.context.header + 4, header);
        EXPECT_EQ(encrypt.fill(), PadAt(pad, {4, 5, 6, 7}));
    }
    EXPECT_EQ(key.consumed, 24u);
    key.consumed = 3; // the decrypting side follows the header, not the key
    {
        PadRun decrypt(0, key, 4, 1, header);
        EXPECT_EQ(decrypt.fill(), PadAt(pad, {4, 5, 6, 7}));
    }
    EXPECT_EQ(key.consumed, 3u);
    Bytes spent = pad;
    std::fill(spent.begin() + 4, spent.begin() + 8, 0xFF);
    EXPECT_EQ(readFile(key.path), spent) << "decrypting with consumption on still overwrites";
}

TEST(Pad, UnusableKeys)
{
    qmtest::TempDir dir;
    qm::KeyRecord empty = qmtest::WriteKey(dir.file("empty.pad"), {}, 0);
    {
        PadRun run(1, empty, 8, 0);
        EXPECT_FALSE(run.opened) << "a key of size 0 cannot be used";
    }
    EXPECT_EQ(empty.consumed, 0u);

    qm::KeyRecord missing;
    missing.path = dir.file("missing.pad");
    missing.size = 100;
    missing.consumed = 7;
    {
        PadRun run(1, missing, 8, 1);
        EXPECT_FALSE(run.opened);
    }
    EXPECT_EQ(missing.consumed, 7u) << "a pad that never opened moves nothing";

    // A key file that shrank since it was measured cannot fill the window.
    qm::KeyRecord shrunk = qmtest::WriteKey(dir.file("shrunk.pad"), CountingPad(4), 2);
    shrunk.size = 100;
    qmtest::writeFile(shrunk.path, Bytes{});
    PadRun run(1, shrunk, 8, 0);
    ASSERT_TRUE(run.opened);
    EXPECT_FALSE(qm::FillPadWindow(run.context));
}

TEST(Pad, ConsumedSaturatesAtTheTopOfItsRange)
{
    qmtest::TempDir dir;
    const Bytes pad = CountingPad(16);
    // Bit 31 set: such offsets always read from the pad's start.
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 0xFFFFFFF0u);
    {
        PadRun run(1, key, 32, 0);
        EXPECT_EQ(run.fill(), PadAt(pad, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                          0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    }
    EXPECT_EQ(key.consumed, 0xFFFFFFFFu);
}

} // namespace
