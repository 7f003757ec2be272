// Throughput of the ASCII-6-bit conversion, whole files and in memory, counted in binary bytes.

#include "armor/Ascii6File.h"
#include "armor/Ascii6Text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// 16 << 20 is 16,777,216 bytes. Every benchmark in this file reports throughput against this
// binary size, so the decode benchmarks count decoded bytes, not the length of the text they read.
constexpr std::size_t kDataSize = 16 << 20;

std::vector<std::uint8_t> randomData()
{
    // The fixed seed 42 makes every call return identical bytes, so the scratch files and the
    // in-memory benchmarks all work on the same data. Each byte keeps the low 8 bits of a 32-bit
    // draw.
    std::mt19937 generator(42);
    std::vector<std::uint8_t> data(kDataSize);
    for (auto& byte : data)
        byte = static_cast<std::uint8_t>(generator());
    return data;
}

// A scratch folder holding the binary file and its text, removed at exit.
class Scratch {
public:
    Scratch()
    {
        const char* base = std::getenv("TMPDIR");
        // TMPDIR is used only when it is set and non-empty; otherwise /tmp. mkdtemp replaces the
        // trailing XXXXXX in place, which is why the template must be a writable buffer.
        std::string templ = std::string(base && *base ? base : "/tmp") + "/qmbench.XXXXXX";
        if (::mkdtemp(templ.data()))
            m_dir = templ;
        const auto data = randomData();
        std::ofstream(binary(), std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // The text file is produced once here from the binary, so the decode benchmark has its
        // input ready before any timed run.
        qm::Ascii6EncodeFile(binary(), text());
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string binary() const { return m_dir + "/data.bin"; }
    std::string text() const { return m_dir + "/data.asc"; }
    // Encode and decode both write to this one path, and each iteration overwrites the previous
    // result.
    std::string output() const { return m_dir + "/out"; }

private:
    std::string m_dir;
};

const Scratch& scratch()
{
    // This function-local static is built on the first call, so the 16 MiB files are written only
    // when a file benchmark first runs. It is destroyed at program exit, and its destructor
    // removes the folder.
    static const Scratch files;
    return files;
}

void Ascii6EncodeFileBench(benchmark::State& state)
{
    const Scratch& files = scratch();
    for (auto _ : state)
        if (!qm::Ascii6EncodeFile(files.binary(), files.output()))
            state.SkipWithError("encoding failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDataSize));
}

void Ascii6DecodeFileBench(benchmark::State& state)
{
    const Scratch& files = scratch();
    for (auto _ : state)
        if (!qm::Ascii6DecodeFile(files.text(), files.output()))
            state.SkipWithError("decoding failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDataSize));
}

void Ascii6EncodeBytesBench(benchmark::State& state)
{
    // The input is generated before the loop so that only encoding is timed. DoNotOptimize keeps
    // the unused result from being optimized away.
    const auto data = randomData();
    for (auto _ : state)
        benchmark::DoNotOptimize(qm::Ascii6EncodeBytes(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDataSize));
}

void Ascii6DecodeTextBench(benchmark::State& state)
{
    // The text is encoded once, outside the loop, from the same seeded data, so only decoding is
    // timed.
    const std::string text = qm::Ascii6EncodeBytes(randomData());
    for (auto _ : state)
        benchmark::DoNotOptimize(qm::Ascii6DecodeText(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDataSize));
}

} // namespace

BENCHMARK(Ascii6EncodeFileBench)->Unit(benchmark::kMillisecond);
BENCHMARK(Ascii6DecodeFileBench)->Unit(benchmark::kMillisecond);
BENCHMARK(Ascii6EncodeBytesBench)->Unit(benchmark::kMillisecond);
BENCHMARK(Ascii6DecodeTextBench)->Unit(benchmark::kMillisecond);
