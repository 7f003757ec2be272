/*
 * Swaps the system random source for one that fails with ENOSYS, and passes nullptr to the seam
 * when switched off.
 */
#include "hooks/SimulatedSystemRandom.h"

#include "platform/SystemRandom.h"

#include <cerrno>

namespace qm {

namespace {

bool NoSystemRandom(std::uint8_t*, std::size_t)
{
    errno = ENOSYS;
    return false;
}

} // namespace

void SimulateSystemRandomFailure(bool on)
{
    ReplaceSystemRandom(on ? &NoSystemRandom : nullptr);
}

} // namespace qm
