/*
 * Keeps one process-wide FaultWatch that, once armed and installed as the write watch, tracks
 * targeted files from open to close and gives their writes a shared byte budget. ArmWriteFault
 * fills the watch before installing it. DisarmWriteFault uninstalls it before dropping the tracked
 * files. The hit count survives disarming, so a test can still read it afterwards.
 */
#include "hooks/FaultInjection.h"

#include "platform/WriteWatch.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace qm {

namespace {

class FaultWatch final : public WriteWatch {
public:
    void arm(const WriteFault& fault)
    {
        const std::lock_guard lock(m_mutex);
        m_fault = fault;
        // A negative setting counts as 0, so the first non-empty write to a targeted file fails.
        m_budget = std::max<std::int64_t>(fault.bytesBeforeFailure, 0);
        m_hits = 0;
        m_files.clear();
    }

    void forget()
    {
        const std::lock_guard lock(m_mutex);
        m_files.clear();
    }

    std::int64_t hits()
    {
        const std::lock_guard lock(m_mutex);
        return m_hits;
    }

    void opened(std::FILE* file, const std::string& path) override
    {
        const std::lock_guard lock(m_mutex);
        // Only files opened before the first refused write are tracked. An empty fragment is found
        // at position 0 of every path, so it targets them all.
        if (file && m_hits == 0 && path.find(m_fault.pathContains) != std::string::npos)
            m_files[file] = false;
    }

    void closed(std::FILE* file) override
    {
        const std::lock_guard lock(m_mutex);
        m_files.erase(file);
    }

    std::size_t allowedWrite(std::FILE* file, std::size_t size) override
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_files.find(file);
        if (it == m_files.end())
            return size;
        // The budget is shared by all tracked files. With 100 bytes left, a 60-byte write gets 60
        // and a second gets 40 and marks its file failed. From then on each write to that file
        // gets 0 and adds another hit.
        const auto allowed =
            it->second ? 0
                       : static_cast<std::size_t>(std::min<std::int64_t>(m_budget, static_cast<std::int64_t>(size)));
        m_budget -= static_cast<std::int64_t>(allowed);
        if (allowed < size) {
            it->second = true;
            ++m_hits;
        }
        return allowed;
    }

    bool healthy(std::FILE* file) override
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_files.find(file);
        // Untracked files always count as healthy; a tracked one stops being healthy after its
        // first short write.
        return it == m_files.end() || !it->second;
    }

private:
    std::mutex m_mutex;
    WriteFault m_fault;
    std::int64_t m_budget = 0;
    std::int64_t m_hits = 0;
    std::map<std::FILE*, bool> m_files; // targeted files opened while armed; true once a write failed
};

// Never destroyed: a file closed late in the process may still ask it.
FaultWatch& watch()
{
    static FaultWatch* const w = new FaultWatch;
    return *w;
}

} // namespace

void ArmWriteFault(const WriteFault& fault)
{
    watch().arm(fault);
    InstallWriteWatch(&watch());
}

void DisarmWriteFault()
{
    InstallWriteWatch(nullptr);
    watch().forget();
}

std::int64_t WriteFaultHits()
{
    return watch().hits();
}

} // namespace qm
