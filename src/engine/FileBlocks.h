#pragma once
// Inside the engine only: the block loop of file encryption and its chunked reading and writing,
// shared by the plain cipher file and the authenticated one, so both run the very same cipher and
// pad use.

#include "engine/BlockProgress.h"
#include "engine/Cipher.h"
#include "engine/CipherDigest.h"
#include "engine/Encrypt.h"
#include "engine/RunBuffers.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>

namespace qm {

// Files are read and written a chunk of many blocks at a time, to spare system calls; the
// cipher still works block by block, each block with a freshly filled pad window. A file larger
// than a chunk is read ahead and written behind on another thread, so that the cipher does not
// wait for the disk.
inline constexpr std::size_t kFileChunk = kChunkSize;
static_assert(kChunkHead >= static_cast<std::size_t>(kCipherBlock));

// Hands out the input block by block, each block exactly as long as a direct read of that
// size would have been. expected: the bytes the input is known to hold from here on; only those
// are read ahead.
class ChunkedInput {
public:
    ChunkedInput(BinaryFile& file, ChunkBuffer& buffer, std::int64_t expected);
    ~ChunkedInput() { settle(); }
    ChunkedInput(const ChunkedInput&) = delete;
    ChunkedInput& operator=(const ChunkedInput&) = delete;
    // Up to want bytes (at most kChunkHead); data points at them until the next call.
    std::size_t read(std::size_t want, const std::uint8_t*& data);
    // Waits for a read ahead still running (its bytes stay for the next read): the file is the
    // caller's again.
    void settle();

private:
    // Reads the next chunk into buffer behind its head; the bytes read.
    std::size_t readChunk(ChunkBuffer& buffer);
    void readAhead();

    BinaryFile& m_file;
    ChunkBuffer* m_current;
    ChunkBuffer* m_other = nullptr; // the caller's buffer or m_spare, whichever is not current
    std::optional<ChunkBuffer> m_spare;
    std::future<std::size_t> m_ahead;       // the next chunk, into m_other
    std::optional<std::size_t> m_aheadRead; // its length, once it arrived
    std::int64_t m_expected;
    std::int64_t m_requested = 0; // bytes asked of the file so far
    std::size_t m_position = kChunkHead;
    std::size_t m_size = kChunkHead;
    bool m_ended = false;
};

// Collects output blocks and writes them a chunk at a time; a full chunk is written on another
// thread while the next one fills, and stored on the disk there.
class ChunkedOutput {
public:
    ChunkedOutput(BinaryFile& file, ChunkBuffer& buffer) : m_file(file), m_current(&buffer) {}
    ~ChunkedOutput() { settle(); }
    ChunkedOutput(const ChunkedOutput&) = delete;
    ChunkedOutput& operator=(const ChunkedOutput&) = delete;
    // Room for n bytes (at most kFileChunk); hands the chunk on first when it is full. Null when
    // a write fell short.
    std::uint8_t* reserve(std::size_t n);
    void commit(std::size_t n)
    {
        m_used += n;
        m_current->used(m_used);
    }
    // Writes what is left and waits for every write: false when any fell short.
    bool flush();
    // The first count bytes that pass through from now on are digested too, on the thread that
    // writes them (beside the cipher for a large file). The digester is the output's own, so it
    // outlives every write, also one still running when a stopped run lets go of the output.
    void digestFirst(std::int64_t count)
    {
        m_digester.emplace();
        m_digest.emplace(*m_digester, 0, count);
    }
    // After flush: the digest of those bytes.
    std::uint64_t digest() { return m_digester->value(); }

private:
    bool settle();
    bool write(const std::uint8_t* chunk, std::size_t size);

    BinaryFile& m_file;
    ChunkBuffer* m_current;
    ChunkBuffer* m_other = nullptr;
    std::optional<ChunkBuffer> m_spare;
    std::optional<CipherDigester> m_digester;
    std::optional<SliceDigester> m_digest;
    std::future<bool> m_writing; // the chunk before, from m_other
    std::size_t m_used = 0;
    bool m_failed = false;
};

// The pad windows that a file run over size data bytes reads: one per started block and one more
// for the read that finds the input's end.
inline std::int64_t FilePadWindows(std::int64_t size)
{
    return (std::max<std::int64_t>(size, 0) + kCipherBlock - 1) / kCipherBlock + 1;
}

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
// read). done receives the data bytes processed; progress sees done against progressTotal. The
// input is settled when it returns.
bool RunFileBlocks(CipherContext& context, ChunkedInput& input, ChunkedOutput& output, std::int64_t limit,
                   std::int64_t progressTotal, const BlockProgress& progress, const CipherTap& tap, std::int64_t& done);

} // namespace qm
