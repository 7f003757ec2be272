// Whether the disk hides behind the cipher: one file of QUILLMARK_BENCH_FILE_MIB (256 by default)
// encrypted end to end by EncryptFile (the input and the pad read, the output written and forced
// to the disk) against the cipher alone over as many bytes in memory, one pad window of 8192
// bytes at a time as the file's run takes them. Wall time is what counts: the reading and writing
// runs beside the cipher on another core.

#include "engine/Cipher.h"
#include "engine/Encrypt.h"
#include "engine/Pad.h"
#include "engine/RunBuffers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::size_t FileBytes()
{
    const char* text = std::getenv("QUILLMARK_BENCH_FILE_MIB");
    const long value = text ? std::atol(text) : 0;
    return static_cast<std::size_t>(value > 0 ? value : 256) << 20;
}

std::vector<std::uint8_t> RandomBlock(unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> data(1 << 20);
    for (auto& byte : data)
        byte = static_cast<std::uint8_t>(generator());
    return data;
}

// The plaintext and a pad one MiB larger, removed at exit.
class DiskScratch {
public:
    DiskScratch()
    {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/qmbench-disk.XXXXXX";
        if (::mkdtemp(templ.data()))
            m_dir = templ;
        write(pad(), FileBytes() + (1 << 20), 11);
        write(plain(), FileBytes(), 12);
    }
    ~DiskScratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string pad() const { return m_dir + "/key.pad"; }
    std::string plain() const { return m_dir + "/plain.bin"; }
    std::string cipher() const { return m_dir + "/plain.bin.qmk"; }

private:
    static void write(const std::string& path, std::size_t size, unsigned seed)
    {
        std::ofstream out(path, std::ios::binary);
        const auto block = RandomBlock(seed);
        for (std::size_t done = 0; done < size; done += block.size())
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(std::min(block.size(), size - done)));
    }
    std::string m_dir;
};

void FileEndToEnd(benchmark::State& state)
{
    const DiskScratch scratch;
    qm::KeyRecord key;
    key.path = scratch.pad();
    key.size = static_cast<std::uint32_t>(FileBytes() + (1 << 20));
    // As a batch's worker runs it: with buffers kept from one file to the next.
    qm::RunBuffers buffers;
    const qm::RunBuffers::Use use(buffers);
    for (auto _ : state) {
        key.consumed = 0;
        if (!qm::EncryptFile(qm::Direction::Encrypt, false, "benchmark password", qm::kBuiltInParameters,
                             scratch.plain(), scratch.cipher(), key))
            state.SkipWithError("encryption failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FileBytes()));
}

void CipherInMemory(benchmark::State& state)
{
    const auto input = RandomBlock(12);
    const auto pad = RandomBlock(11);
    std::vector<std::uint8_t> output(input.size());
    qm::KeyRecord key;
    for (auto _ : state) {
        qm::CipherContext context;
        qm::InitCipherContext(qm::Direction::Encrypt, "benchmark password", qm::kBuiltInParameters, key,
                              qm::kCipherBlock, context);
        for (std::size_t done = 0; done < FileBytes(); done += input.size()) {
            for (std::size_t at = 0; at < input.size(); at += qm::kCipherBlock) {
                std::memcpy(context.window.get(), pad.data() + at, qm::kCipherBlock);
                qm::CipherBytes(qm::kCipherBlock, input.data() + at, output.data() + at, context);
            }
            benchmark::DoNotOptimize(output.data());
        }
        qm::CloseCipherContext(context);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FileBytes()));
}

} // namespace

BENCHMARK(FileEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CipherInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
