/*
 * Keeps the armed fault in one mutex-guarded state: arming resets the budget, the hit count and
 * the tracked files, and the open, write, health and close hooks all read and change that state
 * under the same lock. The flag is raised only after the state is set, and it is lowered before
 * the tracked files are dropped.
 */
#include "platform/FaultInjection.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace qm {

namespace fault_detail {
std::atomic<bool> armed{false};
} // namespace fault_detail

namespace {

struct FaultState {
    std::mutex mutex;
    WriteFault fault;
    std::int64_t budget = 0;
    std::int64_t hits = 0;
    std::map<std::FILE*, bool> files; // targeted files opened while armed; true once a write failed
};

FaultState& state()
{
    static FaultState s;
    return s;
}

} // namespace

void ArmWriteFault(const WriteFault& fault)
{
    FaultState& s = state();
    const std::lock_guard lock(s.mutex);
    s.fault = fault;
    // A negative budget is clamped to 0, so the first write to a targeted file fails at once.
    s.budget = std::max<std::int64_t>(fault.bytesBeforeFailure, 0);
    s.hits = 0;
    s.files.clear();
    fault_detail::armed.store(true, std::memory_order_relaxed);
}

void DisarmWriteFault()
{
    FaultState& s = state();
    const std::lock_guard lock(s.mutex);
    fault_detail::armed.store(false, std::memory_order_relaxed);
    s.files.clear();
}

std::int64_t WriteFaultHits()
{
    FaultState& s = state();
    const std::lock_guard lock(s.mutex);
    return s.hits;
}

void FaultNoteOpen(std::FILE* file, const std::string& path)
{
    FaultState& s = state();
    const std::lock_guard lock(s.mutex);
    // Once any write has failed (hits above 0), newly opened files are not tracked, so the fault
    // strikes once. An empty pathContains matches every path.
    if (file && s.hits == 0 && path.find(s.fault.pathContains) != std::string::npos)
        s.files[file] = false;
}

void FaultNoteClose(std::FILE* file)
{
    FaultState& s = state();
    const std::lock_guard lock(s.mutex);
    s.files.erase(file);
}

std::size_t FaultAllowedWrite(std::FILE* file, std::size_t size)
{
    FaultState& s = state();
    const std::lock_guard lock(s.mutex);
    const auto it = s.files.find(file);
    if (it == s.files.end())
        return size;
    // Example: with a budget of 10 and a write of 25, 10 bytes are allowed and the budget drops to
    // 0. The file is marked failed and hits becomes 1, and each later write of that file is
    // allowed 0.
    const auto allowed =
        it->second ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(s.budget, static_cast<std::int64_t>(size)));
    s.budget -= static_cast<std::int64_t>(allowed);
    if (allowed < size) {
        it->second = true;
        ++s.hits;
    }
    return allowed;
}

bool FaultFileHealthy(std::FILE* file)
{
    FaultState& s = state();
    const std::lock_guard lock(s.mutex);
    const auto it = s.files.find(file);
    return it == s.files.end() || !it->second;
}

} // namespace qm
