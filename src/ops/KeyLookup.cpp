/*
 * Starts from the history's highest consumed position for path, then lets RaiseFromRecord lift it
 * by the user's record.
 */
#include "ops/KeyLookup.h"

#include "ops/KeyHistory.h"
#include "ops/PadLedger.h"

namespace qm {

std::int64_t UnusedKeyStart(const Settings& settings, const std::string& path)
{
    KeyRecord key;
    key.path = path;
    key.consumed = KnownKeyPosition(settings, path);
    RaiseFromRecord(key);
    return key.consumed;
}

} // namespace qm
