#pragma once
// The self-test: each chosen file goes through the round trips of the form the settings choose
// (binary and armored encryption in the plain form, and in the authenticated form too when
// authentication is on) and the ASCII-6-bit conversion, and must come back byte for byte. The
// files are only read.

#include "engine/BlockProgress.h"
#include "engine/KeyRecord.h"
#include "engine/Random.h"
#include "files/BatchUi.h"
#include "ops/BatchLedger.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// True when both files can be read, have the same length and the same bytes. A stop asked for
// through progress gives false.
bool CompareFiles(const std::string& pathA, const std::string& pathB, const BlockProgress& progress = {});

// The pad one file's test reserves: every encryption gets fresh pad of its own.
std::int64_t SelfTestPadReservation(std::int64_t size, bool authenticated);

// True when all five round trips reproduced the file. Runs with consumption off, so no pad
// byte is erased, but each of the four encryptions advances key.consumed as any encryption does.
// progress sees the whole test of the file as one rise; a stop gives false.
bool SelfTestFile(const std::string& path, std::string_view password, RandomParameters generator, KeyRecord& key,
                  bool authenticated, const BlockProgress& progress = {});

// The whole command: file dialog, password, every file in turn under the progress window, one
// error box per failed file and a success box when all passed and nothing was cancelled. A stop,
// also inside a file, ends it with the status line "Operation abgebrochen." and no box. Every
// run uses the generator's parameters given.
void RunSelfTest(KeyRecord& key, RandomParameters generator, BatchLedger& ledger, BatchUi& ui, bool authenticated);

} // namespace qm
