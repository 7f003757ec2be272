#include "engine/Encrypt.h"

#include "engine/Cipher.h"
#include "engine/KeyHeader.h"
#include "engine/Pad.h"
#include "platform/FileIdentity.h"
#include "platform/SafeOutput.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace qm {

namespace {

// Files are read and written a chunk of many blocks at a time, to spare system calls; the
// cipher still works block by block, each block with a freshly filled pad window.
constexpr std::size_t kChunk = 128 * static_cast<std::size_t>(kCipherBlock);

// A buffer that held plaintext: wiped when released.
struct ChunkBuffer {
    std::unique_ptr<std::uint8_t[]> memory{new (std::nothrow) std::uint8_t[kChunk]};
    ~ChunkBuffer()
    {
        if (memory)
            OPENSSL_cleanse(memory.get(), kChunk);
    }
};

// Hands out the input block by block, each block exactly as long as a direct read of that
// size would have been.
class ChunkedInput {
public:
    ChunkedInput(BinaryFile& file, std::uint8_t* buffer) : m_file(file), m_buffer(buffer) {}

    std::size_t read(std::size_t want, const std::uint8_t*& data)
    {
        if (m_size - m_position < want && !m_ended) {
            const std::size_t left = m_size - m_position;
            std::memmove(m_buffer, m_buffer + m_position, left);
            const std::size_t asked = kChunk - left;
            const std::size_t n = m_file.read(m_buffer + left, asked);
            m_ended = n < asked;
            m_position = 0;
            m_size = left + n;
        }
        data = m_buffer + m_position;
        const std::size_t n = std::min(want, m_size - m_position);
        m_position += n;
        return n;
    }

private:
    BinaryFile& m_file;
    std::uint8_t* m_buffer;
    std::size_t m_position = 0;
    std::size_t m_size = 0;
    bool m_ended = false;
};

// Collects output blocks and writes them a chunk at a time.
class ChunkedOutput {
public:
    ChunkedOutput(BinaryFile& file, std::uint8_t* buffer) : m_file(file), m_buffer(buffer) {}

    // Room for one block; flushes first when the chunk is full. Null when a write fell short.
    std::uint8_t* reserve(std::size_t n)
    {
        if (m_used + n > kChunk && !flush())
            return nullptr;
        return m_buffer + m_used;
    }
    void commit(std::size_t n) { m_used += n; }
    bool flush()
    {
        const bool ok = m_used == 0 || m_file.write(m_buffer, m_used) == m_used;
        m_used = 0;
        return ok;
    }

private:
    BinaryFile& m_file;
    std::uint8_t* m_buffer;
    std::size_t m_used = 0;
};

} // namespace

bool EncryptFile(int mode, int consume, std::string_view password, const std::string& inputPath,
                 const std::string& outputPath, KeyRecord& key, const BlockProgress& progress, PadFault* fault,
                 std::int64_t inputLimit)
{
    // Writing the output over its own input would destroy the data before it is read.
    if (SameFile(inputPath, outputPath))
        return false;

    const bool encrypting = mode == kModeEncrypt;
    ChunkBuffer inBuffer;
    ChunkBuffer outBuffer;
    // The input first: a source that is missing or no regular file leaves the output's name alone.
    BinaryFile input(inputPath, BinaryFile::Mode::ReadRegular);
    if (!input.isOpen())
        return false;
    SafeOutput safeOutput(outputPath);
    BinaryFile& output = safeOutput.file();
    bool ok = inBuffer.memory && outBuffer.memory && output.isOpen();

    std::int64_t total = 0;
    if (ok) {
        total = input.size();
        ok = total >= 0;
    }

    CipherContext context;
    if (ok) {
        ok = InitCipherContext(mode, password, key, kCipherBlock, context);
        if (ok && !encrypting)
            ok = input.read(context.header, 4) == 4;
    }
    const bool limited = encrypting && inputLimit >= 0;
    if (ok && limited && total > inputLimit) {
        context.fault = {PadFault::Kind::InputGrew, inputLimit};
        ok = false;
    }
    if (ok)
        ok = OpenPad(context, consume);
    // The size of the opened input, not what a caller measured by name: it may have grown, or be
    // a device whose name measures 0.
    if (ok)
        ok = CheckPadRoom(context, total);
    if (ok && encrypting)
        ok = output.write(context.header, 4) == 4;

    ChunkedInput blocksIn(input, inBuffer.memory.get());
    ChunkedOutput blocksOut(output, outBuffer.memory.get());
    const std::int64_t plainTotal = encrypting ? total : total - 4;
    std::int64_t done = 0;
    bool inputEnded = false;
    while (ok && !inputEnded) {
        if (!FillPadWindow(context)) {
            ok = false;
            break;
        }
        // Decrypting, total still counts the header, so the last block's read falls short.
        const auto want = static_cast<std::size_t>(std::clamp<std::int64_t>(total - done, 0, kCipherBlock));
        const std::uint8_t* block = nullptr;
        const std::size_t n = blocksIn.read(want, block);
        inputEnded = n < want;
        if (n == 0)
            break;
        // The last guard: the bytes read may still outgrow the pad, or meet spent pad.
        if (!ClaimPadWindow(context, static_cast<std::int32_t>(n))) {
            ok = false;
            break;
        }
        std::uint8_t* out = blocksOut.reserve(n);
        if (!out) {
            ok = false;
            break;
        }
        CipherBytes(static_cast<std::int32_t>(n), block, out, context);
        blocksOut.commit(n);
        done += static_cast<std::int64_t>(n);
        // A stop fails the run like any error: the temporary is discarded below.
        if (progress && progress(done, plainTotal))
            ok = false;
    }
    // Bytes that appeared behind the measured end were not encrypted: the output would be cut short.
    if (ok && limited) {
        // The chunk reader may have met the end before the file grew: the opened file is measured too.
        const std::uint8_t* more = nullptr;
        if (blocksIn.read(1, more) != 0 || input.size() > total) {
            context.fault = {PadFault::Kind::InputGrew, inputLimit};
            ok = false;
        }
    }
    if (ok && !blocksOut.flush())
        ok = false;
    // A short read that came from an error, not the end, must not pass for a complete run.
    if (ok && input.hasError())
        ok = false;

    if (fault)
        *fault = context.fault;
    // The pad read so far is recorded also when the run stops: it was handed out.
    CloseCipherContext(context);
    input.close();
    // Only a complete run replaces the output's name; anything else leaves no output at all.
    return ok && safeOutput.commit();
}

std::uint32_t HeaderKeyOffset(std::string_view password, const std::uint8_t header[4])
{
    KeyRecord unused;
    CipherContext context;
    InitCipherContext(kModeDecrypt, password, unused, 0, context);
    const std::uint32_t offset = DecodeKeyHeader(header, context.digest, context.headerStateA, context.headerStateB);
    CloseCipherContext(context);
    return offset;
}

std::int32_t EncryptBuffer(int mode, int consume, std::string_view password, std::int32_t length,
                           const std::uint8_t* input, std::uint8_t* output, KeyRecord& key, PadFault* fault)
{
    const bool encrypting = mode == kModeEncrypt;
    if (encrypting && length > std::numeric_limits<std::int32_t>::max() - 4)
        return -1;
    const std::int32_t count = encrypting ? length : length - 4;

    CipherContext context;
    bool ok = InitCipherContext(mode, password, key, count, context);
    // The header always travels through input (decrypting) or output (encrypting).
    if (ok && (encrypting ? !output || (count > 0 && !input) : !input || (count > 0 && !output)))
        ok = false;
    if (ok && !encrypting)
        std::memcpy(context.header, input, 4);
    if (ok)
        ok = OpenPad(context, consume) && CheckPadRoom(context, count);
    if (ok && encrypting)
        std::memcpy(output, context.header, 4);
    if (ok)
        ok = FillPadWindow(context) && ClaimPadWindow(context, count);
    if (ok)
        CipherBytes(count, encrypting ? input : input + 4, encrypting ? output + 4 : output, context);
    if (fault)
        *fault = context.fault;
    CloseCipherContext(context);

    if (!ok)
        return -1;
    return encrypting ? count + 4 : count;
}

} // namespace qm
