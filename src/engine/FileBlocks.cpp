/*
 * Moves file data in chunks between the disk and the block loop, overlapping disk work with the
 * cipher. ChunkedInput and ChunkedOutput each own or borrow two buffers: one is filled or drained
 * by a task started through RunBeside while the other is in use, and the two are swapped at each
 * chunk. RunBlocks takes one pad window and one input block per step, checks the pad, encrypts the
 * block into reserved output and reports progress. Each side must be settled before its file is
 * touched directly again, so RunFileBlocks settles the input before it returns.
 */
#include "engine/FileBlocks.h"

#include "engine/Pad.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qm {

ChunkedInput::ChunkedInput(BinaryFile& file, ChunkBuffer& buffer, std::int64_t expected)
    : m_file(file), m_current(&buffer), m_expected(expected)
{
}

std::size_t ChunkedInput::readChunk(ChunkBuffer& buffer)
{
    // Data lands behind a head of kChunkHead bytes, so the few bytes left over from the previous
    // chunk can be copied just in front of it and a block never spans two buffers.
    const std::size_t n = m_file.read(buffer.data() + kChunkHead, kFileChunk);
    buffer.used(kChunkHead + n);
    return n;
}

void ChunkedInput::readAhead()
{
    // Only what the input is known to hold: the last read finds its end on the calling thread.
    if (m_ended || m_requested >= m_expected)
        return;
    if (!m_other) {
        m_spare.emplace();
        m_other = &*m_spare;
    }
    // A spare buffer that could not be allocated tests false, and then read falls back to reading
    // directly.
    if (!*m_other)
        return;
    ChunkBuffer* target = m_other;
    m_ahead = RunBeside([this, target] { return readChunk(*target); });
    // Only a task that actually started counts as requested; otherwise the next read reads the
    // chunk itself.
    if (m_ahead.valid())
        m_requested += static_cast<std::int64_t>(kFileChunk);
}

void ChunkedInput::settle()
{
    // Kept for the next read: what follows the blocks (a tag) may lie in it.
    if (m_ahead.valid())
        m_aheadRead = m_ahead.get();
}

std::size_t ChunkedInput::read(std::size_t want, const std::uint8_t*& data)
{
    // Example: want 8192 with 3000 bytes left puts those 3000 bytes at kChunkHead - 3000, and the
    // new chunk follows them, so one contiguous 8192-byte block results.
    if (m_size - m_position < want && !m_ended) {
        const std::size_t left = m_size - m_position;
        std::size_t n = 0;
        settle();
        if (m_aheadRead) {
            n = *m_aheadRead;
            m_aheadRead.reset();
            std::memcpy(m_other->data() + kChunkHead - left, m_current->data() + m_position, left);
            m_other->used(kChunkHead + n);
            std::swap(m_current, m_other);
        } else {
            std::memmove(m_current->data() + kChunkHead - left, m_current->data() + m_position, left);
            m_requested += static_cast<std::int64_t>(kFileChunk);
            n = readChunk(*m_current);
        }
        // A chunk shorter than kFileChunk marks the input's end; after that, read only hands out
        // what is still buffered and starts no further read ahead.
        m_ended = n < kFileChunk;
        m_position = kChunkHead - left;
        m_size = kChunkHead + n;
        readAhead();
    }
    data = m_current->data() + m_position;
    const std::size_t n = std::min(want, m_size - m_position);
    m_position += n;
    return n;
}

std::uint8_t* ChunkedOutput::reserve(std::size_t n)
{
    // A full chunk is handed on only when it cannot take n more bytes, so a chunk holds whole
    // blocks up to kFileChunk.
    if (m_used + n > kFileChunk) {
        // The chunk before must be on its way out before its buffer takes the next.
        if (!settle())
            return nullptr;
        if (!m_other) {
            m_spare.emplace();
            m_other = &*m_spare;
        }
        if (*m_other) {
            const std::uint8_t* chunk = m_current->data();
            const std::size_t size = m_used;
            m_writing = RunBeside([this, chunk, size] {
                // Stored now, beside the cipher, the output's closing sync finds little left.
                return write(chunk, size) && m_file.storeData();
            });
            // If no task could be started, the chunk is written on this thread before the buffers
            // swap.
            if (!m_writing.valid() && !write(chunk, size)) {
                m_failed = true;
                return nullptr;
            }
            std::swap(m_current, m_other);
            m_used = 0;
        } else if (!flush()) {
            return nullptr;
        }
    }
    return m_current->data() + m_used;
}

bool ChunkedOutput::write(const std::uint8_t* chunk, std::size_t size)
{
    // Digesting here feeds the digester in file order, since each write runs only after settle has
    // waited for the one before it.
    if (m_digest)
        m_digest->feed(chunk, size);
    return m_file.write(chunk, size) == size;
}

bool ChunkedOutput::settle()
{
    // Waiting for the previous write; a failure stays in m_failed, so every later reserve returns
    // null.
    if (m_writing.valid() && !m_writing.get())
        m_failed = true;
    return !m_failed;
}

bool ChunkedOutput::flush()
{
    bool ok = settle();
    ok = ok && (m_used == 0 || write(m_current->data(), m_used));
    m_used = 0;
    m_failed = !ok;
    return ok;
}

namespace {

bool RunBlocks(CipherContext& context, ChunkedInput& input, ChunkedOutput& output, std::int64_t limit,
               std::int64_t progressTotal, const BlockProgress& progress, const CipherTap& tap, std::int64_t& done)
{
    const bool encrypting = context.direction == Direction::Encrypt;
    done = 0;
    bool inputEnded = false;
    while (!inputEnded) {
        if (!FillPadWindow(context))
            return false;
        // Example: limit 20000 with done 16384 gives want 3616; a negative remainder is clamped to
        // 0.
        const auto want = static_cast<std::size_t>(std::clamp<std::int64_t>(limit - done, 0, kCipherBlock));
        const std::uint8_t* block = nullptr;
        const std::size_t n = input.read(want, block);
        // A short block is still processed; the loop ends after it.
        inputEnded = n < want;
        if (n == 0)
            break;
        // The last guard: the bytes read may still outgrow the pad, or meet spent pad.
        if (!ClaimPadWindow(context, static_cast<std::int32_t>(n)))
            return false;
        std::uint8_t* out = output.reserve(n);
        if (!out)
            return false;
        // The tap sees cipher bytes in both directions: the input before it is decrypted, the
        // output after it is encrypted.
        if (tap && !encrypting && !tap(block, n))
            return false;
        CipherBytes(static_cast<std::int32_t>(n), block, out, context);
        if (tap && encrypting && !tap(out, n))
            return false;
        output.commit(n);
        done += static_cast<std::int64_t>(n);
        // A stop fails the run like any error: the caller discards its output.
        if (progress && progress(done, progressTotal))
            return false;
    }
    return true;
}

} // namespace

bool RunFileBlocks(CipherContext& context, ChunkedInput& input, ChunkedOutput& output, std::int64_t limit,
                   std::int64_t progressTotal, const BlockProgress& progress, const CipherTap& tap, std::int64_t& done)
{
    const bool ok = RunBlocks(context, input, output, limit, progressTotal, progress, tap, done);
    input.settle();
    return ok;
}

bool InputGrewWhileRead(ChunkedInput& blocks, BinaryFile& input, std::int64_t total)
{
    const std::uint8_t* beyond = nullptr;
    // Probes for one byte past the blocks; it must run before settle, since it may start or
    // consume a read ahead.
    const bool more = blocks.read(1, beyond) != 0;
    blocks.settle();
    return more || input.size() > total;
}

} // namespace qm
