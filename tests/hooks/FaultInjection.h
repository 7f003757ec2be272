#pragma once
// Makes file writes fail on purpose, process-wide, so that tests can show what every operation
// does when the disk fills up in the middle of a write. Test builds only: it works through the
// write watch of platform/WriteWatch.h, which the programs leave empty.
//
// While armed, files opened through BinaryFile whose path holds the armed fragment share one
// byte budget: a write that would pass it stores only what fits and reports the rest as
// unwritten, and from then on every write, flush and close of that file fails, as after a real
// write error. The fault strikes once: files opened before arming or after the first failed
// write are not affected, so a batch can go on with its next file.

#include <cstdint>
#include <string>

namespace qm {

struct WriteFault {
    std::int64_t bytesBeforeFailure = 0; // bytes that are still stored before writes fail
    std::string pathContains;            // only files whose path holds this; empty: every file
};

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

} // namespace qm
