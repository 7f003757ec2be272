#pragma once
// Lock, reserve, then spend: before an encryption reads pad, the current key's position is read
// from every place it is kept, checked, and its advance saved to the disk, under one lock that
// every Quillmark program of the user takes.

#include "app/Settings.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace qm {

enum class ReserveStatus {
    Reserved,      // on the disk: the encryption may read padBytes from key.consumed on
    KeyShort,      // fewer than needed bytes left after the key's start position
    LockBusy,      // another program held the lock for the whole wait
    RecordDamaged, // the record of positions cannot be read; failedPath names it
    NotSaved,      // the reservation could not be written; failedPath names the file
};

struct ReserveResult {
    ReserveStatus status = ReserveStatus::NotSaved;
    std::string failedPath;
};

// How long a program waits for another one's reservation to finish.
inline constexpr std::chrono::milliseconds kKeyLockWait{5000};

// The record and lock paths in PadRecordFolder(); empty when there is no such folder.
std::string PadRecordPath();
std::string PadLockPath();

// Raises entry 0 of settings to the highest position that the settings file or the record holds
// for its key file, measures it, and when at least needed bytes remain after that (needed below
// 0: no check) saves that position advanced by padBytes to the record and the settings file.
// key.consumed is left at the start position. Only a result of Reserved allows encrypting.
ReserveResult ReserveKeyPad(Settings& settings, const std::string& settingsPath, std::int64_t needed,
                            std::int64_t padBytes, std::chrono::milliseconds wait = kKeyLockWait);

// Raises key.consumed to the position on record for its file (without the lock: the record is
// replaced whole, so reading it is safe); for showing and checking a key before it is reserved.
void RaiseFromRecord(KeyRecord& key);

} // namespace qm
