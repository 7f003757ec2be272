#include "ops/KeyGrading.h"

#include "ops/KeyLookup.h"

namespace qm {

bool GradeKey(const Settings& settings, const std::string& keyPath, std::optional<std::int64_t> from,
              KeyCheckResult& result, const ProgressSink<KeyCheckProgress>& progress)
{
    return CheckKey(keyPath, from ? *from : UnusedKeyStart(settings, keyPath), result, progress);
}

} // namespace qm
