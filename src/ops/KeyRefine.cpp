/*
 * Allows the mixing and normalizing passes only on a key with no known use, then runs them with
 * the settings' parameters and seed. RefinableKeyUsedUpTo takes the larger of the history/record
 * position from UnusedKeyStart and the end of recorded use. Both operations hand that value back
 * as usedUpTo when it is not 0, without touching the file.
 */
#include "ops/KeyRefine.h"

#include "ops/KeyLookup.h"
#include "ops/PadLedger.h"

#include <algorithm>

namespace qm {

// The larger of the two positions wins. A history position of 0 with recorded use ending at 4096
// yields 4096, which refuses refining.
std::int64_t RefinableKeyUsedUpTo(const Settings& settings, const std::string& keyPath)
{
    // A key that served only decryptions, or only in the other half, is used all the same: mixing
    // it makes every message not yet read undecryptable.
    return std::max<std::int64_t>(UnusedKeyStart(settings, keyPath),
                                  static_cast<std::int64_t>(RecordedUseEnd(keyPath)));
}

RefineOutcome MixKeyFile(Settings& settings, const std::string& keyPath, const ProgressSink<MixProgress>& progress)
{
    if (const std::int64_t used = RefinableKeyUsedUpTo(settings, keyPath); used != 0)
        return {RefineResult::PartlyUsed, used};
    // settings is taken by reference because the pass advances RndSeed, and the settings' numbers
    // are narrowed to int32 here.
    const bool mixed = MixKey(
        keyPath, static_cast<std::int32_t>(settings.MixNumPass), static_cast<std::int32_t>(settings.MixWindowSize),
        static_cast<std::int32_t>(settings.MixNumExchg), settings.RndSeed, GeneratorParameters(settings), progress);
    // A refused key reports usedUpTo; Done and Failed always report 0.
    return {mixed ? RefineResult::Done : RefineResult::Failed, 0};
}

RefineOutcome NormalizeKeyFile(Settings& settings, const std::string& keyPath,
                               const ProgressSink<EliminationProgress>& progress)
{
    if (const std::int64_t used = RefinableKeyUsedUpTo(settings, keyPath); used != 0)
        return {RefineResult::PartlyUsed, used};
    const bool normalized = EliminateRepetitions(keyPath, static_cast<std::int32_t>(settings.RepLimWindowSize),
                                                 settings.RndSeed, GeneratorParameters(settings), progress);
    return {normalized ? RefineResult::Done : RefineResult::Failed, 0};
}

} // namespace qm
