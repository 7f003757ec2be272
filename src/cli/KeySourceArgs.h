#pragma once
// The key sources of "key create" and "key extend" as given on the command line:
//   file:PATH          a file, or the matching files of a folder
//   rnd[:SEED[:COUNT]] a pseudo-random run; an empty SEED or COUNT takes RndSeed or RndNum
//   sys[:COUNT]        COUNT bytes of system random; an empty COUNT takes RndNum
// turned into the entries that key assembly takes.

#include "app/Settings.h"

#include <span>
#include <string>
#include <vector>

namespace qm {

struct KeySourceList {
    std::vector<std::string> entries; // cut before their annotations, in order
    bool changedSettings = false;     // a run stored its seed or count as RndSeed and RndNum
};

enum class SourceParse { Ok, UsageError, Failed };

// Prints the reason of a usage error or of a source that cannot be read. A folder's files leave
// out the key file at keyPath.
SourceParse ParseKeySources(std::span<const std::string> args, const std::string& keyPath, Settings& settings,
                            KeySourceList& sources);

// The entry of a system random source of RndNum bytes: what "key create" makes without sources.
void AddDefaultSystemSource(const Settings& settings, KeySourceList& sources);

} // namespace qm
