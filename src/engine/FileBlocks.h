#pragma once
// Inside the engine only: the block loop of file encryption and its chunked reading and writing,
// shared by the plain cipher file and the authenticated one, so both run the very same cipher and
// pad use.

#include "engine/BlockProgress.h"
#include "engine/Cipher.h"
#include "engine/Encrypt.h"
#include "platform/BinaryFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace qm {

// Files are read and written a chunk of many blocks at a time, to spare system calls; the
// cipher still works block by block, each block with a freshly filled pad window.
inline constexpr std::size_t kFileChunk = 128 * static_cast<std::size_t>(kCipherBlock);

// A buffer that held plaintext: wiped when released.
struct ChunkBuffer {
    ChunkBuffer();
    ~ChunkBuffer();
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;
    std::unique_ptr<std::uint8_t[]> memory;
};

// Hands out the input block by block, each block exactly as long as a direct read of that
// size would have been.
class ChunkedInput {
public:
    ChunkedInput(BinaryFile& file, std::uint8_t* buffer) : m_file(file), m_buffer(buffer) {}
    // Up to want bytes (at most kFileChunk); data points at them until the next call.
    std::size_t read(std::size_t want, const std::uint8_t*& data);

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
    // Room for n bytes (at most kFileChunk); flushes first when the chunk is full. Null when a
    // write fell short.
    std::uint8_t* reserve(std::size_t n);
    void commit(std::size_t n) { m_used += n; }
    bool flush();

private:
    BinaryFile& m_file;
    std::uint8_t* m_buffer;
    std::size_t m_used = 0;
};

// Sees the cipher bytes of every block: the output when encrypting, the input when decrypting.
// False stops the run as a failure.
using CipherTap = std::function<bool(const std::uint8_t* data, std::size_t count)>;

// After the blocks: true when the input holds more bytes than total, its size when it was opened
// (it grew while it was read), so that the output would be cut short. Asks the chunk reader and
// the opened file, since the reader may have met the end before the file grew.
bool InputGrewWhileRead(ChunkedInput& blocks, BinaryFile& input, std::int64_t total);

// Runs the blocks of a file encryption or decryption through an opened context: per block a
// fresh pad window, then up to min(limit - done, kCipherBlock) input bytes, until a read falls
// short or finds nothing. limit is the input's size from the blocks' first byte on (decrypting a
// plain cipher file, the measured file size, header included, as the cipher file has always been
// read). done receives the data bytes processed; progress sees done against progressTotal.
bool RunFileBlocks(CipherContext& context, ChunkedInput& input, ChunkedOutput& output, std::int64_t limit,
                   std::int64_t progressTotal, const BlockProgress& progress, const CipherTap& tap, std::int64_t& done);

} // namespace qm
