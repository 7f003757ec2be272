/*
 * Lends chunk buffers from the RunBuffers that a Use registered for the current thread, or
 * allocates one when none is registered or free, and wipes the used bytes on release. Uses nest:
 * each restores the registration it replaced.
 */
#include "engine/RunBuffers.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <new>

namespace qm {

namespace {

thread_local RunBuffers* t_buffers = nullptr;

} // namespace

RunBuffers::RunBuffers() = default;

// Each buffer was wiped as far as it was used when its run let go of it.
RunBuffers::~RunBuffers() = default;

RunBuffers::Use::Use(RunBuffers& buffers) : m_before(t_buffers)
{
    t_buffers = &buffers;
}

RunBuffers::Use::~Use()
{
    t_buffers = m_before;
}

std::uint8_t* RunBuffers::take()
{
    for (int i = 0; i < kSlots; ++i) {
        if (m_taken[i])
            continue;
        if (!m_memory[i])
            m_memory[i].reset(new (std::nothrow) std::uint8_t[kChunkCapacity]);
        if (!m_memory[i])
            return nullptr;
        m_taken[i] = true;
        return m_memory[i].get();
    }
    return nullptr;
}

void RunBuffers::giveBack(std::uint8_t* memory)
{
    for (int i = 0; i < kSlots; ++i)
        if (m_memory[i].get() == memory)
            m_taken[i] = false;
}

ChunkBuffer::ChunkBuffer()
{
    if (t_buffers) {
        // On failure the buffer falls back to its own allocation and leaves m_owner null.
        m_data = t_buffers->take();
        if (m_data)
            m_owner = t_buffers;
    }
    if (!m_data) {
        m_own.reset(new (std::nothrow) std::uint8_t[kChunkCapacity]);
        m_data = m_own.get();
    }
}

ChunkBuffer::~ChunkBuffer()
{
    // Only the bytes reported through used are cleansed, clamped to the capacity.
    if (m_data && m_used > 0)
        OPENSSL_cleanse(m_data, std::min(m_used, kChunkCapacity));
    if (m_owner)
        m_owner->giveBack(m_data);
}

} // namespace qm
