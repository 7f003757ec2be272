#pragma once
// Ctrl-C and SIGTERM ask long work to stop at its next safe point (between blocks or files),
// so that key positions are still recorded; a second signal ends the program at once.

namespace qm {

void InstallInterruptHandler();
// For work with nothing to record: Ctrl-C and SIGTERM end the program at once again.
void RestoreDefaultInterrupt();
bool InterruptRequested();

} // namespace qm
