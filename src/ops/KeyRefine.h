#pragma once
// Mixing and normalizing a key file, for the wizard and `key mix`/`key normalize` alike. Both move
// bytes across the whole key, so both refuse a key that is partly used: used (or 0xFF-spent) bytes
// would land in the part still to be used. Normalizing is EliminateRepetitions ("Wiederholungen
// eliminieren" in the desktop).

#include "app/Settings.h"
#include "keygen/EliminateRepetitions.h"
#include "keygen/MixKey.h"
#include "keygen/ProgressSink.h"

#include <cstdint>
#include <string>

namespace qm {

// Where the key's unused part starts by the key history and the pad ledger: 0 for a key that may
// be mixed or normalized (no recorded use of any part of it, in either direction), else the
// position to name in the refusal.
std::int64_t RefinableKeyUsedUpTo(const Settings& settings, const std::string& keyPath);

enum class RefineResult {
    Done,       // also after a stop asked for through the progress sink: the key is then partly done
    PartlyUsed, // refused before any byte changed (usedUpTo says where the unused part starts)
    Failed,     // the key file could not be read or written
};

struct RefineOutcome {
    RefineResult result = RefineResult::Failed;
    std::int64_t usedUpTo = 0;
};

// Runs with the settings' numbers (MixNumPass, MixWindowSize, MixNumExchg; RepLimWindowSize) taken
// as the operations' signed numbers. RndSeed advances in place, so the next mixing or normalizing
// continues the sequence; the caller saves the settings whatever the result.
RefineOutcome MixKeyFile(Settings& settings, const std::string& keyPath, const ProgressSink<MixProgress>& progress);
RefineOutcome NormalizeKeyFile(Settings& settings, const std::string& keyPath,
                               const ProgressSink<EliminationProgress>& progress);

} // namespace qm
