#pragma once
// Making a key file from key sources, extending one, and reading a key's statistics, for the
// wizard and `key create`/`key extend`/`key stats` alike.

#include "app/Settings.h"
#include "keygen/AssembleKey.h"
#include "keygen/KeyStatistics.h"
#include "keygen/ProgressSink.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// True when the file at keyPath is a key that served messages (on the user's record) or that the
// key history knows: a new key in its place would leave every message made with it undecryptable
// without a word. The front ends refuse (command line) or ask first (wizard).
bool KeyInUse(const Settings& settings, const std::string& keyPath);

struct KeyAssembly {
    bool written = false; // also after a stop through the progress sink: the key is shorter then
    AssemblyFailure failure = AssemblyFailure::None;
    std::int64_t size = 0; // the key file's size when written
    // Refused before anything was read or written: a key split into halves is not extended (its
    // middle is agreed with the other side). "middle / size" in bytes, for KeyHalfFixed.
    std::optional<std::string> halfFixed;
};

// Writes the key file from entries (already cut before their annotations), or appends them to it
// when extend is set (see AssembleKey), unless the key has a half chosen.
KeyAssembly AssembleKeyFile(bool extend, const std::string& keyPath, const std::vector<std::string>& entries,
                            RandomParameters generator, const ProgressSink<AssemblyProgress>& progress);

// The statistics of the whole key file, of its bytes and of its histogram. False when keyPath is
// no regular file (a folder opens for reading on this system but holds no key, a pipe would
// block) or cannot be read.
bool ReadKeyStatistics(const std::string& keyPath, KeyStatistics& data, KeyStatistics& histogram);

} // namespace qm
