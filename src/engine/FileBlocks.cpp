#include "engine/FileBlocks.h"

#include "engine/Pad.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace qm {

ChunkBuffer::ChunkBuffer() : memory(new (std::nothrow) std::uint8_t[kFileChunk]) {}

ChunkBuffer::~ChunkBuffer()
{
    if (memory)
        OPENSSL_cleanse(memory.get(), kFileChunk);
}

std::size_t ChunkedInput::read(std::size_t want, const std::uint8_t*& data)
{
    if (m_size - m_position < want && !m_ended) {
        const std::size_t left = m_size - m_position;
        std::memmove(m_buffer, m_buffer + m_position, left);
        const std::size_t asked = kFileChunk - left;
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

std::uint8_t* ChunkedOutput::reserve(std::size_t n)
{
    if (m_used + n > kFileChunk && !flush())
        return nullptr;
    return m_buffer + m_used;
}

bool ChunkedOutput::flush()
{
    const bool ok = m_used == 0 || m_file.write(m_buffer, m_used) == m_used;
    m_used = 0;
    return ok;
}

bool RunFileBlocks(CipherContext& context, ChunkedInput& input, ChunkedOutput& output, std::int64_t limit,
                   std::int64_t progressTotal, const BlockProgress& progress, const CipherTap& tap, std::int64_t& done)
{
    const bool encrypting = context.direction == Direction::Encrypt;
    done = 0;
    bool inputEnded = false;
    while (!inputEnded) {
        if (!FillPadWindow(context))
            return false;
        const auto want = static_cast<std::size_t>(std::clamp<std::int64_t>(limit - done, 0, kCipherBlock));
        const std::uint8_t* block = nullptr;
        const std::size_t n = input.read(want, block);
        inputEnded = n < want;
        if (n == 0)
            break;
        // The last guard: the bytes read may still outgrow the pad, or meet spent pad.
        if (!ClaimPadWindow(context, static_cast<std::int32_t>(n)))
            return false;
        std::uint8_t* out = output.reserve(n);
        if (!out)
            return false;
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

bool InputGrewWhileRead(ChunkedInput& blocks, BinaryFile& input, std::int64_t total)
{
    const std::uint8_t* more = nullptr;
    return blocks.read(1, more) != 0 || input.size() > total;
}

} // namespace qm
