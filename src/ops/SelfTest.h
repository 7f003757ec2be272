#pragma once
// The self-test: each chosen file goes through three round trips (binary encryption, armored
// encryption, ASCII-6-bit conversion) and must come back byte for byte. The files are only read.

#include "engine/BlockProgress.h"
#include "engine/KeyRecord.h"
#include "files/BatchUi.h"

#include <string>
#include <string_view>

namespace qm {

// True when both files can be read, have the same length and the same bytes. A stop asked for
// through progress gives false.
bool CompareFiles(const std::string& pathA, const std::string& pathB, const BlockProgress& progress = {});

// True when all three round trips reproduced the file. Runs with consumption off, so no pad
// byte is erased, but each of the two encryptions advances key.consumed as any encryption does.
// progress sees the whole test of the file as one rise; a stop gives false.
bool SelfTestFile(const std::string& path, std::string_view password, KeyRecord& key,
                  const BlockProgress& progress = {});

// The whole command: file dialog, password, every file in turn under the progress window, one
// error box per failed file and a success box when all passed and nothing was cancelled. A stop,
// also inside a file, ends it with the status line "Operation abgebrochen." and no box.
void RunSelfTest(KeyRecord& key, BatchUi& ui);

} // namespace qm
