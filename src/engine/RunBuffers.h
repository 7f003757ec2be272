#pragma once
// The large buffers of a file run (the input's and the output's chunks, the pad read ahead): kept
// for reuse by the runs of one thread while a RunBuffers is in use there, so that a batch of
// small files allocates them once a worker instead of three times a file. Whatever a run put in
// them is wiped when the run lets go of them, as far as it was used.

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

namespace qm {

// The largest read or write of a chunk, and the room kept in front of it for what is left of
// the chunk before (at most one cipher block).
inline constexpr std::size_t kChunkSize = 1024 * 1024;
inline constexpr std::size_t kChunkHead = 8192;
inline constexpr std::size_t kChunkCapacity = kChunkHead + kChunkSize;

class RunBuffers {
public:
    RunBuffers();
    ~RunBuffers();
    RunBuffers(const RunBuffers&) = delete;
    RunBuffers& operator=(const RunBuffers&) = delete;

    // While a Use lives, the runs on its thread take their buffers from these.
    class Use {
    public:
        explicit Use(RunBuffers& buffers);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        RunBuffers* m_before;
    };

private:
    friend class ChunkBuffer;
    // Input, output and pad, each with a second one for the disk's side.
    static constexpr int kSlots = 6;
    std::uint8_t* take();
    void giveBack(std::uint8_t* memory);

    std::unique_ptr<std::uint8_t[]> m_memory[kSlots];
    bool m_taken[kSlots] = {};
};

// kChunkCapacity bytes that may hold plaintext or pad: one of the thread's RunBuffers when it has
// one free, else allocated. Released, the bytes it was told of are wiped.
class ChunkBuffer {
public:
    ChunkBuffer();
    ~ChunkBuffer();
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;

    std::uint8_t* data() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }
    // The first end bytes may hold secrets now.
    void used(std::size_t end)
    {
        if (end > m_used)
            m_used = end;
    }

private:
    RunBuffers* m_owner = nullptr;
    std::unique_ptr<std::uint8_t[]> m_own;
    std::uint8_t* m_data = nullptr;
    std::size_t m_used = 0;
};

// Runs work on another thread: the disk's side of a run. An empty future when no thread could be
// started; the caller then does the work itself.
template <typename Work>
auto RunBeside(Work work) -> std::future<decltype(work())>
{
    try {
        return std::async(std::launch::async, std::move(work));
    } catch (const std::system_error&) {
        return {};
    }
}

} // namespace qm
