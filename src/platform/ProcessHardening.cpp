/*
 * Both steps are always tried, even when the first fails, and success needs both.
 */
#include "platform/ProcessHardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace qm {

bool DisableCoreDumps()
{
    const bool notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    const rlimit none{0, 0};
    const bool noCoreSize = ::setrlimit(RLIMIT_CORE, &none) == 0;
    return notDumpable && noCoreSize;
}

} // namespace qm
