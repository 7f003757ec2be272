#pragma once
// Writes a key (pad) file from an ordered list of key sources, or appends them to it.

#include "engine/Random.h"
#include "keygen/ProgressSink.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Handed to the progress sink before each block.
struct AssemblyProgress {
    std::int32_t sourceNumber = 0; // current entry, counted from 1
    std::int32_t sourceCount = 0;  // number of entries
    std::string_view entry;        // the current entry as passed in (valid during the call)
    std::int64_t done = 0;         // bytes of this entry already written
    std::int64_t total = 0;        // bytes this entry contributes
};

// Why an assembly failed, for a message that names the cause.
enum class AssemblyFailure {
    None,
    KeyFile,        // the key file cannot be created, opened, written or flushed
    Source,         // a source cannot be read, or its entry cannot be parsed
    NotRegularFile, // a file source is a device, a FIFO or a folder: it has no bytes of its own to copy
    SystemRandom,   // the kernel's random generator failed; nothing weaker is taken in its place
    SourceIsTheKey, // a source is the key file itself
};

// extend false: create or truncate the key file (owner-only permissions for a new file).
// extend true: append to the existing key file; a missing key file fails and creates nothing.
// The entries are already cut before their annotations (see CutAnnotations). Returns false when
// a source is the key file itself (SourceThatIsTheKey; nothing is touched then), when the key file
// or a source cannot be opened or read, or a write fails; what was written before stays. A stop
// through the sink is no failure. failure, when given, receives the cause. The "rnd:" sources
// draw from the generator with the parameters given.
bool AssembleKey(bool extend, const std::string& keyPath, const std::vector<std::string>& entries,
                 RandomParameters generator, const ProgressSink<AssemblyProgress>& sink,
                 AssemblyFailure* failure = nullptr);

// True for a path that names a regular file. A character device such as /dev/urandom would give
// no bytes (its size is 0) and a FIFO would block: both are refused as file sources.
bool IsRegularFileSource(const std::string& path);

// "\nParameter: %d von %d\n\nOperation: \n%s\nBlock: %lu von %lu (%2.0f %%)"
std::string FormatAssemblyProgress(const AssemblyProgress& progress);

} // namespace qm
