// Throughput of the key refinement operations and the duration of a full generator test sweep.

#include "engine/Random.h"
#include "keygen/EliminateRepetitions.h"
#include "keygen/GeneratorTest.h"
#include "keygen/KeyCheck.h"
#include "keygen/KeyStatistics.h"
#include "keygen/MixKey.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// A scratch folder for one key file, removed afterwards.
class KeyScratch {
public:
    KeyScratch()
    {
        const char* base = std::getenv("TMPDIR");
        // TMPDIR is used only when set and non-empty, else /tmp. The XXXXXX is rewritten in place
        // by mkdtemp.
        std::string templ = std::string(base && *base ? base : "/tmp") + "/qmkeybench.XXXXXX";
        if (::mkdtemp(templ.data()))
            m_dir = templ;
    }
    ~KeyScratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // Every benchmark in this file reads and rewrites this single path.
    std::string key() const { return m_dir + "/key.pad"; }

    // Writes size random bytes (the typical content of a key) to the key file.
    void writeRandomKey(std::size_t size, unsigned seed = 42) const
    {
        // The default seed makes every call write the same bytes for a given size. That is how
        // each EliminateRepetitions iteration gets back exactly the same starting key.
        std::mt19937 generator(seed);
        std::vector<char> bytes(size);
        for (auto& byte : bytes)
            byte = static_cast<char>(generator());
        // trunc discards the previous contents, so the file ends up holding exactly size bytes
        // even if it was larger before.
        std::ofstream(key(), std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(size));
    }

private:
    std::string m_dir;
};

void BM_MixKeyDefaults(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    KeyScratch scratch;
    scratch.writeRandomKey(size);
    // One seed variable, starting at qm::kDefaultRndSeed, is declared outside the loop and shared
    // by all iterations.
    qm::RandomState seed = qm::kDefaultRndSeed;
    for (auto _ : state)
        benchmark::DoNotOptimize(qm::MixKey(scratch.key(), 4, 8192, 16384, seed, qm::kBuiltInParameters, nullptr));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
// The key is 1 MiB (1 << 20 = 1,048,576 bytes), and bytes processed counts that size once per
// iteration.
BENCHMARK(BM_MixKeyDefaults)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Each run starts from the same random key: a key already cleaned would cost no draws. A window of
// 0 changes nothing and shows the cost of reading and writing the blocks alone.
void BM_EliminateRepetitions(benchmark::State& state)
{
    // range(0) is the window and range(1) the key size. For example, Args({64, 16 << 20}) runs
    // window 64 over a 16 MiB key.
    const auto window = static_cast<std::int32_t>(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(1));
    KeyScratch scratch;
    qm::RandomState seed = qm::kDefaultRndSeed;
    for (auto _ : state) {
        // Rewriting the key is excluded from the timing, so only the elimination is measured.
        state.PauseTiming();
        scratch.writeRandomKey(size);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            qm::EliminateRepetitions(scratch.key(), window, seed, qm::kBuiltInParameters, nullptr));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
// There are three cases: window 0 and window 64 over 16 MiB, and window 255 over only 1 MiB.
BENCHMARK(BM_EliminateRepetitions)
    ->Args({0, 16 << 20})
    ->Args({64, 16 << 20})
    ->Args({255, 1 << 20})
    ->Unit(benchmark::kMillisecond);

void BM_CollectKeyStatistics(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    KeyScratch scratch;
    scratch.writeRandomKey(size);
    for (auto _ : state) {
        // Both statistics objects are created fresh in each iteration so that nothing accumulates
        // across runs. The histogram is passed by pointer alongside data.
        qm::KeyStatistics data;
        qm::KeyStatistics histogram;
        benchmark::DoNotOptimize(qm::CollectKeyStatistics(scratch.key(), data, &histogram));
        // Korr is passed through DoNotOptimize so that this field's computation counts as used.
        benchmark::DoNotOptimize(data.Korr);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CollectKeyStatistics)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

// The whole key check of a 64 MiB key file: ent figures, FIPS 140-2, repeats, generator samples.
void BM_CheckKey(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    KeyScratch scratch;
    scratch.writeRandomKey(size);
    for (auto _ : state) {
        // A fresh result each iteration keeps one check's output from carrying into the next.
        qm::KeyCheckResult result;
        benchmark::DoNotOptimize(qm::CheckKey(scratch.key(), 0, qm::kBuiltInParameters, result, nullptr));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CheckKey)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

// The key check's parts alone, on the same bytes in memory, to show where its time goes.
std::vector<std::uint8_t> randomBytes(std::size_t size)
{
    std::mt19937 generator(42);
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(generator());
    return bytes;
}

// The bytes, range(0) of them, are generated once before timing. part is then called once per
// iteration, and bytes processed is the buffer size times the iteration count.
template <class Part>
void checkPart(benchmark::State& state, Part&& part)
{
    const auto bytes = randomBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        part(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_KeyCheckEnt(benchmark::State& state)
{
    checkPart(state, [](const std::vector<std::uint8_t>& bytes) {
        // The accumulator is built inside the timed call, so its setup is part of each measured
        // run.
        qm::EntAccumulator ent;
        ent.add(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(ent.finish());
    });
}
BENCHMARK(BM_KeyCheckEnt)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

void BM_KeyCheckFips(benchmark::State& state)
{
    checkPart(state, [](const std::vector<std::uint8_t>& bytes) {
        qm::FipsAccumulator fips;
        fips.add(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(fips.counts());
    });
}
BENCHMARK(BM_KeyCheckFips)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

void BM_KeyCheckRepeats(benchmark::State& state)
{
    checkPart(state, [](const std::vector<std::uint8_t>& bytes) {
        // The finder is sized with the total length up front. The finish callback fills a block of
        // kRepeatBlockBytes from the given offset straight out of the in-memory buffer and returns
        // true.
        qm::RepeatedBlockFinder repeats(static_cast<std::int64_t>(bytes.size()));
        repeats.add(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(repeats.finish([&](std::int64_t offset, std::uint8_t* block) {
            std::copy_n(bytes.data() + offset, qm::kRepeatBlockBytes, block);
            return true;
        }));
    });
}
BENCHMARK(BM_KeyCheckRepeats)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

void BM_KeyCheckOwnGenerator(benchmark::State& state)
{
    checkPart(state, [](const std::vector<std::uint8_t>& bytes) {
        // As with the repeats, the sampler is sized with the total byte count before add, and
        // finish is given the built-in parameters.
        qm::GeneratorSampler samples(static_cast<std::int64_t>(bytes.size()));
        samples.add(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(samples.finish(qm::kBuiltInParameters));
    });
}
BENCHMARK(BM_KeyCheckOwnGenerator)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

// One full sweep with the built-in parameters (full period): the test ends by itself.
void BM_GeneratorTestFullSweep(benchmark::State& state)
{
    for (auto _ : state) {
        // The sweep starts from state 0. The callback counts each progress report and returns
        // false every time, and passing reports to DoNotOptimize keeps that counting from being
        // removed.
        qm::RandomState start = 0;
        std::int64_t reports = 0;
        benchmark::DoNotOptimize(
            qm::RunGeneratorTest(start, qm::kBuiltInParameters, [&](const qm::GeneratorTestProgress&) {
                ++reports;
                return false;
            }));
        benchmark::DoNotOptimize(reports);
    }
}
// The benchmark makes only one run, reported in seconds, because a single sweep is the whole
// measurement.
BENCHMARK(BM_GeneratorTestFullSweep)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
