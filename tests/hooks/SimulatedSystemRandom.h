#pragma once
// Makes FillSystemRandom fail as a kernel without getrandom would, through the source seam of
// platform/SystemRandom.h. Test builds only.

namespace qm {

void SimulateSystemRandomFailure(bool on);

} // namespace qm
