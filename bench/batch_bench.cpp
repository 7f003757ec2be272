// What a batch costs beyond its cipher: the whole encryption batch (reservations on the disk,
// every output flushed before it takes its name) over 200 files of 64 KiB and over one file of the
// same 12.5 MiB, with one worker (and the small files with two); and over two large files
// (QUILLMARK_BENCH_FILE_MIB each, 256 by default) with one worker and with two. Each run starts
// with a fresh record and settings file. The CPU time is the whole process's.

#include "app/Settings.h"
#include "files/BatchUi.h"
#include "ops/KeyHistory.h"
#include "ops/KeySession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::int64_t LargeFileMiB()
{
    const char* text = std::getenv("QUILLMARK_BENCH_FILE_MIB");
    const long value = text ? std::atol(text) : 0;
    return value > 0 ? value : 256;
}

// Everything a person would do, done without asking: the files given, the password typed.
class QuietBatchUi : public qm::BatchUi {
public:
    explicit QuietBatchUi(std::vector<std::string> files) : m_files(std::move(files)) {}
    std::optional<std::vector<std::string>> chooseFiles(qm::BatchKind, const qm::FileChoice&) override
    {
        return m_files;
    }
    std::optional<std::string_view> askPassword() override { return std::string_view("Geheim 123"); }
    void discardPassword() override {}
    bool askDeleteSources(std::size_t) override { return false; }
    bool decryptDespiteDoubt(const std::string&, qm::Doubt) override { return false; }
    bool acceptPlainForm(const std::string&) override { return false; }
    bool continueAfterFailure(const std::string& file, const qm::Message&) override
    {
        m_failure = "failed: " + file;
        return false;
    }
    void batchStarted(qm::BatchKind, std::size_t, unsigned) override {}
    void fileStarted(std::size_t, const std::string&) override {}
    void fileEnded(std::size_t, qm::FileEnd) override {}
    bool progress(const qm::ProgressSnapshot&) override { return false; }
    bool stopRequested() override { return false; }
    void reportFailure(const std::string& file, const qm::Message&) override { m_failure = "failed: " + file; }
    void reportWarning(const std::string&, const qm::Message&) override {}
    void warnReuse(const std::string&, const std::string&) override {}
    void reportRefusal(const qm::Message&) override { m_failure = "refused"; }
    void reportLedgerRefusal(const qm::Message&) override { m_failure = "ledger refused"; }
    void batchDone(const qm::BatchSummary&) override {}
    void reportShortage(std::int64_t, const qm::KeyRecord&) override { m_failure = "key too short"; }
    void reportSettingsNotSaved(const std::string&) override { m_failure = "settings not saved"; }

    const std::string& failure() const { return m_failure; }

private:
    std::vector<std::string> m_files;
    std::string m_failure;
};

// A folder with the files, a key that holds them all, and the state folder of the pad record;
// removed at exit.
class BatchScratch {
public:
    BatchScratch(int count, std::size_t size) : m_size(size)
    {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/qmbench-batch.XXXXXX";
        if (::mkdtemp(templ.data()))
            m_dir = templ;
        std::filesystem::create_directories(m_dir + "/state");
        ::setenv("XDG_STATE_HOME", (m_dir + "/state").c_str(), 1);
        std::mt19937 generator(static_cast<unsigned>(count));
        std::vector<char> block(1 << 20);
        for (auto& byte : block)
            byte = static_cast<char>(generator());
        for (int i = 0; i < count; ++i) {
            m_files.push_back(m_dir + "/f" + std::to_string(i));
            writeFile(m_files.back(), block, size);
        }
        // Every file's pad with room to spare.
        for (auto& byte : block)
            byte = static_cast<char>(generator());
        writeFile(key(), block, (size + (64 << 10)) * static_cast<std::size_t>(count) + (1 << 20));
    }
    ~BatchScratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // Runs the batch from a fresh start of the key, so that each run has the same pad to use.
    bool encrypt(int jobs, benchmark::State& state)
    {
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all(m_dir + "/state/quillmark", ec);
        std::filesystem::remove(settingsPath(), ec);
        for (const std::string& file : m_files)
            std::filesystem::remove(file + ".qmk", ec);
        qm::Settings settings = qm::DefaultSettings();
        qm::UseKeyFile(settings, key());
        qm::KeySession session(settings, settingsPath());
        QuietBatchUi ui(m_files);
        state.ResumeTiming();
        session.runCryptBatch(qm::CryptCommand::EncryptFiles, session.batchSettings(jobs), ui);
        if (!ui.failure().empty())
            state.SkipWithError(ui.failure().c_str());
        return ui.failure().empty();
    }
    std::int64_t bytes() const { return static_cast<std::int64_t>(m_size * m_files.size()); }

private:
    static void writeFile(const std::string& path, const std::vector<char>& block, std::size_t size)
    {
        std::ofstream out(path, std::ios::binary);
        for (std::size_t written = 0; written < size; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
    }
    std::string key() const { return m_dir + "/key.pad"; }
    std::string settingsPath() const { return m_dir + "/quillmark.INI"; }

    std::string m_dir;
    std::size_t m_size;
    std::vector<std::string> m_files;
};

void RunBatch(benchmark::State& state, int count, std::size_t size)
{
    BatchScratch scratch(count, size);
    const int jobs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!scratch.encrypt(jobs, state))
            break;
    }
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(scratch.bytes()) * static_cast<double>(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
}

// Two large files: one per core.
void CryptBatchTwoLarge(benchmark::State& state)
{
    RunBatch(state, 2, static_cast<std::size_t>(LargeFileMiB()) << 20);
}

// Many small files: what each file costs beyond its cipher shows here.
void CryptBatchManySmall(benchmark::State& state)
{
    RunBatch(state, 200, 64 << 10);
}

// The same bytes in one file: the yardstick of the small files.
void CryptBatchOneFile(benchmark::State& state)
{
    RunBatch(state, 1, 200 * (64 << 10));
}

} // namespace

BENCHMARK(CryptBatchTwoLarge)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(CryptBatchManySmall)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(CryptBatchOneFile)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
