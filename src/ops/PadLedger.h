#pragma once
// The pad ledger: the one place where pad positions are read, chosen and recorded. Lock, reserve,
// then spend: before an encryption reads pad, its range is chosen from what the settings file and
// the user's record hold, checked, and saved to the disk, under one lock that every Quillmark
// program of the user takes. Decryptions record the range they read under the same lock, so a
// reply never uses the pad of the message it answers.

#include "app/Settings.h"
#include "ops/PadRecord.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

enum class ReserveStatus {
    Reserved,        // on the disk: the encryption may read padBytes from key.consumed on
    KeyShort,        // no free stretch of the needed length is left (in this side's half)
    LockBusy,        // another program held the lock for the whole wait
    RecordDamaged,   // the record cannot be read, or was emptied or cut off; failedPath names it
    NotSaved,        // the reservation could not be written; failedPath names the file
    FolderUntrusted, // the state folder is not the user's own, or others may write in it; failedPath names it
    PadSpent,        // spent pad (a long run of 0xFF bytes) where the encryption would start; spentAt says where
};

struct ReserveResult {
    ReserveStatus status = ReserveStatus::NotSaved;
    std::string failedPath;
    std::uint64_t spentAt = 0;
};

// How long a program waits for another one's reservation to finish.
inline constexpr std::chrono::milliseconds kKeyLockWait{5000};

// The record and lock paths in PadRecordFolder(); empty when there is no such folder.
std::string PadRecordPath();
std::string PadLockPath();

// Where an encryption of length pad bytes may start in a key of size bytes: at or after floor,
// inside this side's half, never inside a recorded range. The reservation must fit whole inside
// the half, but may run past the key's end (the engine stops there). Nothing when no such
// stretch is left.
std::optional<std::uint64_t> FreeStretch(const PadRecordEntry& entry, std::uint64_t floor, std::uint64_t size,
                                         std::uint64_t needed, std::uint64_t length);

// The position the key box shows and the settings file keeps: where the next encryption would
// start looking, never past the key's end (the half's end when a half is chosen).
std::uint64_t NextEncryptionStart(const PadRecordEntry& entry, std::uint64_t floor, std::uint64_t size);

// Chooses and saves the range of an encryption of needed bytes that reads padBytes of pad (needed
// below 0: no shortage check). Entry 0 of settings is raised to what the settings file holds,
// measured, and on success left with consumed at the start of the range; the settings file and
// the record hold the position after it. Only a result of Reserved allows encrypting.
ReserveResult ReserveKeyPad(Settings& settings, const std::string& settingsPath, std::int64_t needed,
                            std::int64_t padBytes, std::chrono::milliseconds wait = kKeyLockWait);

// After an encryption that began at start ran (to its end or not): what it reached (key.consumed
// as the engine left it) is raised into the record, and entry 0 shows, and the settings file
// keeps, the position of the next encryption. False when the settings file could not be written;
// the record then still holds the position.
bool SettleKeyPosition(Settings& settings, const std::string& settingsPath, std::uint64_t start);

// What recording a decryption's range gave.
struct DecryptionRecord {
    ReserveStatus status = ReserveStatus::NotSaved; // Reserved when recorded
    std::string failedPath;
    // Own encryptions that share pad with the message (its own exact range is no reuse: that is
    // one's own message read back).
    std::vector<PadRange> reused;
};

// The pad that a message about to be decrypted with key reads, readLength bytes from where its
// header's offset start leads (DecryptionPadStart; wrapping at the key's end, as decryption
// reads), is recorded as used, before it is read. Its data, dataLength bytes from there, is what
// reuse is judged by.
DecryptionRecord RecordDecryption(const KeyRecord& key, std::uint64_t start, std::uint64_t dataLength,
                                  std::uint64_t readLength, std::chrono::milliseconds wait = kKeyLockWait);

// Raises key.consumed to the position of the next encryption as the record has it (without the
// lock: the record is replaced whole, so reading it is safe); for showing and checking a key
// before it is reserved.
void RaiseFromRecord(KeyRecord& key);

// The half of key that this side encrypts in (Whole when none was chosen).
PadHalf KeyHalf(const KeyRecord& key);

enum class HalfChange { Changed, HalfInUse, Failed };

struct HalfResult {
    HalfChange change = HalfChange::Failed;
    ReserveStatus status = ReserveStatus::NotSaved; // why, when Failed
    std::string failedPath;
};

// Lets this side encrypt only in one half of key (Whole: anywhere again). A half can be chosen only
// while nothing of it was used: no recorded range and no position inside it.
HalfResult SetKeyHalf(const KeyRecord& key, PadHalf half, std::chrono::milliseconds wait = kKeyLockWait);

// SaveSettings under the lock that key reservations take (the ledger's), so that the
// merge of the key history with the file (see HistoryMerge.h) sees no other program's write
// half done. Called after every command that advanced a key's consumed offset, so that a crash
// cannot lose pad positions, and at every other save point outside a reservation. Never call
// it while holding that lock.
bool SaveSettingsNow(const Settings& settings, const std::string& settingsPath);

// True when the file at path served any message on record, or is a key of the history that was
// used: making a new key over it would leave every message made with it undecryptable.
bool KeyHasRecordedUse(const std::string& path);

} // namespace qm
