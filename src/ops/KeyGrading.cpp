#include "ops/KeyGrading.h"

#include "engine/PadFault.h"
#include "files/FileUtil.h"
#include "ops/KeyLookup.h"

namespace qm {

bool GradeKey(const Settings& settings, const std::string& keyPath, std::optional<std::int64_t> from,
              KeyCheckResult& result, const ProgressSink<KeyCheckProgress>& progress)
{
    // A file larger than any usable key is no key: refused at once, not read for minutes.
    if (FileSize(keyPath) > kPadStartLimit)
        return false;
    return CheckKey(keyPath, from ? *from : UnusedKeyStart(settings, keyPath), GeneratorParameters(settings), result,
                    progress);
}

} // namespace qm
