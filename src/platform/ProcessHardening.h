#pragma once
// Keeps secrets out of core files: a crash or a signal such as Ctrl-\ must not write the
// process's memory, with its passwords, plaintext and pad bytes, to disk.

namespace qm {

// Marks the process non-dumpable (this also keeps other processes of the same user from reading
// its memory through /proc) and sets both core size limits to 0, so that neither can be raised
// again later. True when both took effect.
bool DisableCoreDumps();

} // namespace qm
