#pragma once
// What is known of a key file before its pad is touched: its size and writability, and the
// position the key history holds for it. Shared by the key history and the pad ledger, which both
// measure keys (whether a key still has room: KeyIsShort, engine/KeyRecord.h).

#include "app/Settings.h"
#include "engine/KeyRecord.h"

#include <cstdint>
#include <string>

namespace qm {

// Sets size and writable from the file. A file of 4 GiB or more is measured as 4294967295 bytes.
void MeasureKey(KeyRecord& key);

// How far the key file at path is known to be spent: the highest consumed of the history entries
// that name the same file (by device and inode, or by the same path); 0 when none does.
std::uint32_t KnownKeyPosition(const Settings& settings, const std::string& path);

} // namespace qm
