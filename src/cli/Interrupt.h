#pragma once
// Ctrl-C and SIGTERM ask long work to stop at its next safe point (between blocks or files),
// so that key positions are still recorded and no partial output stays; a second signal ends the
// program at once.

namespace qm {

void InstallInterruptHandler();
bool InterruptRequested();

} // namespace qm
