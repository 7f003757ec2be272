// What the key position lock and record cost each encrypted file: one reservation takes the lock,
// reads the record and the settings file, and writes both back flushed to the disk. A large file
// pays it alone; small files share it, 16 at a time here (the time is per file).

#include "ops/KeyHistory.h"
#include "ops/PadLedger.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void ReserveKeyPads(benchmark::State& state)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qmbench-reserve-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    const std::string keyPath = (folder / "k.pad").string();
    std::ofstream(keyPath) << std::string(64 << 20, 'k');
    const std::string settingsPath = (folder / "quillmark.INI").string();
    qm::Settings settings = qm::DefaultSettings();
    qm::UseKeyFile(settings, keyPath);
    constexpr std::int64_t kNoShortageCheck = -1;
    const std::vector<qm::PadRequest> requests(static_cast<std::size_t>(state.range(0)), {kNoShortageCheck, 8192});
    for (auto _ : state) {
        const std::vector<qm::ReserveResult> results =
            qm::ReserveKeyPads(settings, settingsPath, settings.keys[0], requests);
        if (results.size() != requests.size() || results.back().status != qm::ReserveStatus::Reserved)
            state.SkipWithError("reservation failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(ReserveKeyPads)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
