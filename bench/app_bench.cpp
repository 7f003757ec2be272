// What the key position lock and record cost each encrypted file: one reservation takes the lock,
// reads the record and the settings file, and writes both back flushed to the disk. It is paid
// once per file, whatever the file's size.

#include "ops/KeyHistory.h"
#include "ops/PadLedger.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void ReserveKeyPadPerFile(benchmark::State& state)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qmbench-reserve-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    const std::string keyPath = (folder / "k.pad").string();
    std::ofstream(keyPath) << std::string(1 << 20, 'k');
    const std::string settingsPath = (folder / "quillmark.INI").string();
    qm::Settings settings = qm::DefaultSettings();
    qm::UseKeyFile(settings, keyPath);
    constexpr std::int64_t kNoShortageCheck = -1;
    for (auto _ : state) {
        if (qm::ReserveKeyPad(settings, settingsPath, kNoShortageCheck, 8192).status != qm::ReserveStatus::Reserved)
            state.SkipWithError("reservation failed");
    }
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(ReserveKeyPadPerFile)->Unit(benchmark::kMillisecond);
