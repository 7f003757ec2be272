#pragma once
// The two conversion commands: chosen files turned into ASCII-6-bit text or back, without key
// or password.

#include "files/BatchUi.h"

namespace qm {

enum class ConvertDirection { ToAscii6, FromAscii6 };

// Runs one command to its end: file dialog, deletion question, then every file in turn under
// the wait cursor. It sets no status line and leaves the key box alone; only the answer no
// after a failed file stops it.
void RunConvertBatch(ConvertDirection direction, const BatchSettings& settings, BatchUi& ui);

} // namespace qm
