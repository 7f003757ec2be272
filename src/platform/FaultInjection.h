#pragma once
// A test hook that makes file writes fail on purpose, process-wide, so that tests can show what
// every operation does when the disk fills up in the middle of a write.
//
// Off unless a test arms it; BinaryFile then pays one relaxed atomic load per write, flush or
// close. While armed, files opened through BinaryFile whose path holds the armed fragment share
// one byte budget: a write that would pass it stores only what fits and reports the rest as
// unwritten, and from then on every write, flush and close of that file fails, as after a real
// write error. The fault strikes once: files opened before arming or after the first failed
// write are not affected, so a batch can go on with its next file.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qm {

struct WriteFault {
    std::int64_t bytesBeforeFailure = 0; // bytes that are still stored before writes fail
    std::string pathContains;            // only files whose path holds this; empty: every file
};

namespace fault_detail {
extern std::atomic<bool> armed;
} // namespace fault_detail

inline bool WriteFaultArmed()
{
    return fault_detail::armed.load(std::memory_order_relaxed);
}

void ArmWriteFault(const WriteFault& fault);
void DisarmWriteFault();
// Writes refused since arming (0: the fault was never reached).
std::int64_t WriteFaultHits();

// Arms a fault for the lifetime of the object.
class ScopedWriteFault {
public:
    explicit ScopedWriteFault(const WriteFault& fault) { ArmWriteFault(fault); }
    ~ScopedWriteFault() { DisarmWriteFault(); }
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

// The BinaryFile side, called only while armed.
void FaultNoteOpen(std::FILE* file, const std::string& path);
void FaultNoteClose(std::FILE* file);
// How many of size bytes the file may store now.
std::size_t FaultAllowedWrite(std::FILE* file, std::size_t size);
// False when a write of this file has failed, so its buffered data counts as lost.
bool FaultFileHealthy(std::FILE* file);

} // namespace qm
