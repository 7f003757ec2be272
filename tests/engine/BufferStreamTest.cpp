/*
 * Checks that BufferStream, fed block by block, matches EncryptBuffer run once over the whole
 * buffer. The Stream helper opens a stream with the data length and a 4-byte header. It then
 * repeatedly asks nextBlockSize, processes that many bytes in place and appends them, and finally
 * closes the stream, which reports any pad fault. When encrypting, the header handed to open is
 * written out first; when decrypting, it is taken from the input's first four bytes. The tests
 * compare the two routes by result, output bytes, key position, pad file contents and fault kind.
 */
#include "EngineTestSupport.h"

#include "engine/BufferStream.h"
#include "engine/Encrypt.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the stream over data block by block; the output is the header (encrypting) and the data.
int Stream(qm::Direction direction, bool consume, const Bytes& input, qm::KeyRecord& key, Bytes& output,
           qm::PadFault* fault = nullptr)
{
    const bool encrypting = direction == qm::Direction::Encrypt;
    // The header starts zeroed; when encrypting it is passed to open and then copied out as the
    // first four output bytes.
    std::uint8_t header[4] = {};
    std::size_t at = 0;
    if (!encrypting) {
        std::copy(input.begin(), input.begin() + 4, header);
        at = 4;
    }
    qm::BufferStream stream;
    bool ok = stream.open(direction, consume, "same", qm::kBuiltInParameters,
                          static_cast<std::int64_t>(input.size() - at), key, header);
    output.assign(header, header + (encrypting ? 4 : 0));
    // The loop ends on the first failed block or when nextBlockSize reports 0; each block is read
    // from the input at the running offset and processed in place.
    while (ok && stream.nextBlockSize() > 0) {
        Bytes block(input.begin() + static_cast<std::ptrdiff_t>(at),
                    input.begin() + static_cast<std::ptrdiff_t>(at) + stream.nextBlockSize());
        ok = stream.process(block.data(), block.data());
        output.insert(output.end(), block.begin(), block.end());
        at += block.size();
    }
    // close runs before ok is tested, so the stream is always closed and its fault reported even
    // after a failed block; any failure makes the result -1.
    return stream.close(fault) && ok ? static_cast<int>(output.size()) : -1;
}

// Block by block gives what EncryptBuffer gives on the whole: the same bytes, the same key
// position (exactly the data's pad, no window more), the same pad erased, the same refusals.
TEST(BufferStream, EqualsEncryptBufferOnTheWhole)
{
    struct Case {
        std::size_t length;
        std::size_t padSize;
        std::uint32_t start;
        bool consume;
    };
    // Lengths sit around 8192; the last three cases test the pad's end: 0 + 20000 fits a
    // 20000-byte pad exactly, 11000 + 20000 overruns 12345, and 40 + 30000 fits in 30100.
    const Case cases[] = {{0, 40000, 3, false},     {1, 40000, 3, true},          {8191, 40000, 100, false},
                          {8192, 40000, 0, true},   {8193, 40000, 77, false},     {20000, 40000, 9, true},
                          {20000, 20000, 0, false}, {20000, 12345, 11000, false}, {30000, 30100, 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << "/" << c.padSize << " from " << c.start);
        qmtest::TempDir dir;
        const Bytes plain = qmtest::FormulaPlaintext(c.length);
        qm::KeyRecord wholeKey = qmtest::WriteKey(dir.file("whole.pad"), qmtest::FormulaPad(c.padSize), c.start);
        qm::KeyRecord streamKey = qmtest::WriteKey(dir.file("stream.pad"), qmtest::FormulaPad(c.padSize), c.start);
        // Encryption fits only if start plus length stays within the pad, e.g. 11000 + 20000 >
        // 12345 is refused.
        const bool fits = c.start + c.length <= c.padSize;
        Bytes whole(c.length + 4);
        qm::PadFault wholeFault;
        qm::PadFault streamFault;
        const int wholeResult =
            qm::EncryptBuffer(qm::Direction::Encrypt, c.consume, "same", qm::kBuiltInParameters,
                              static_cast<std::int32_t>(c.length), plain.data(), whole.data(), wholeKey, &wholeFault);
        Bytes streamed;
        const int streamResult = Stream(qm::Direction::Encrypt, c.consume, plain, streamKey, streamed, &streamFault);
        // Equal results include both routes returning -1 on refusal.
        ASSERT_EQ(streamResult, wholeResult);
        EXPECT_EQ(streamResult >= 0, fits);
        EXPECT_EQ(streamFault.kind, wholeFault.kind);
        EXPECT_EQ(streamKey.consumed, wholeKey.consumed);
        // Both pad files must match afterwards, so the stream erases exactly the pad the
        // whole-buffer call erases and no window more.
        EXPECT_EQ(qmtest::readFile(dir.file("stream.pad")), qmtest::readFile(dir.file("whole.pad")));
        if (!fits)
            continue;
        EXPECT_EQ(streamed, whole);

        // Back, on fresh copies of the pad: the plaintext, the same pad erased with consume on.
        qm::KeyRecord a = qmtest::WriteKey(dir.file("a.pad"), qmtest::FormulaPad(c.padSize), 0);
        qm::KeyRecord b = qmtest::WriteKey(dir.file("b.pad"), qmtest::FormulaPad(c.padSize), 0);
        Bytes back(c.length);
        ASSERT_EQ(qm::EncryptBuffer(qm::Direction::Decrypt, c.consume, "same", qm::kBuiltInParameters,
                                    static_cast<std::int32_t>(whole.size()), whole.data(), back.data(), a),
                  static_cast<int>(c.length));
        Bytes streamedBack;
        ASSERT_EQ(Stream(qm::Direction::Decrypt, c.consume, whole, b, streamedBack), static_cast<int>(c.length));
        EXPECT_EQ(streamedBack, plain);
        EXPECT_EQ(back, plain);
        EXPECT_EQ(qmtest::readFile(dir.file("b.pad")), qmtest::readFile(dir.file("a.pad")));
    }
}

// Spent pad (a run of 0xFF) that straddles two windows is refused as on the whole buffer.
TEST(BufferStream, SpentPadAcrossTheWindowsSeamIsRefused)
{
    qmtest::TempDir dir;
    Bytes pad = qmtest::FormulaPad(40000);
    // The 0xFF run covers bytes 8172 through 8211, straddling the 8192 boundary that 20000 bytes
    // from position 0 cross.
    std::fill(pad.begin() + 8192 - 20, pad.begin() + 8192 + 20, 0xFF);
    qm::KeyRecord key = qmtest::WriteKey(dir.file("k.pad"), pad, 0);
    Bytes out;
    qm::PadFault fault;
    EXPECT_EQ(Stream(qm::Direction::Encrypt, false, qmtest::FormulaPlaintext(20000), key, out, &fault), -1);
    EXPECT_EQ(fault.kind, qm::PadFault::Kind::PadSpent);
}

} // namespace
