#pragma once
// The two conversion commands: chosen files turned into ASCII-6-bit text or back, without key
// or password.

#include "files/BatchUi.h"

namespace qm {

enum class ConvertDirection { ToAscii6, FromAscii6 };

// Runs one command to its end: file dialog, deletion question, then every file in turn under
// the progress window and the wait cursor; the status line then shows "Bereit.", or "Operation
// abgebrochen." after a stop in the progress window (also inside a file). It leaves the key box
// alone.
void RunConvertBatch(ConvertDirection direction, const BatchSettings& settings, BatchUi& ui);

} // namespace qm
