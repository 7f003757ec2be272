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
#include <span>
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
    PadErased,       // a decryption whose pad this side erased already; erased names the message's range
};

// A run's reservation: the range it may read, once Reserved.
struct ReserveResult {
    ReserveStatus status = ReserveStatus::NotSaved;
    std::string failedPath;
    std::uint64_t spentAt = 0;
    PadRange reserved; // Reserved: the range on record; Erased: the message's range
};

// How long a program waits for another one's reservation to finish.
inline constexpr std::chrono::milliseconds kKeyLockWait{5000};

// The record and lock paths in PadRecordFolder(); empty when there is no such folder.
std::string PadRecordPath();
std::string PadLockPath();

// Where an encryption of length pad bytes may start in a key of size bytes: at or after floor,
// inside this side's half, behind every range recorded in it (own or decrypted: positions only
// move forward, so a gap that may hold a message not read yet is never filled). The reservation
// must fit whole inside the half, but may run past the key's end (the engine stops there).
// Nothing when no such stretch is left.
std::optional<std::uint64_t> FreeStretch(const PadRecordEntry& entry, std::uint64_t floor, std::uint64_t size,
                                         std::uint64_t needed, std::uint64_t length);

// The position the key box shows and the settings file keeps: where the next encryption would
// start looking, never past the key's end (the half's end when a half is chosen).
std::uint64_t NextEncryptionStart(const PadRecordEntry& entry, std::uint64_t floor, std::uint64_t size);

// Chooses and saves the range of an encryption with key of needed bytes that reads padBytes of pad
// (needed below 0: no shortage check). key is raised to what settings and their file hold for
// it, measured, and on success left with consumed at the start of the range; the settings file
// and the record hold the position after it. Only a result of Reserved allows encrypting.
ReserveResult ReserveKeyPad(Settings& settings, const std::string& settingsPath, KeyRecord& key, std::int64_t needed,
                            std::int64_t padBytes, std::chrono::milliseconds wait = kKeyLockWait);

// One encryption's share of ReserveKeyPads: needed bytes of data (below 0: no shortage check),
// padBytes of pad read.
struct PadRequest {
    std::int64_t needed = 0;
    std::int64_t padBytes = 0;
};

// ReserveKeyPad for encryptions that run one after the other, in their order, under one lock and
// with one save of the record and the settings file: each range starts where the one before ends,
// as it would after that run, and all are on the disk before the first returns. The results
// belong to a prefix of requests: the first as ReserveKeyPad gives it (key as it leaves it), then
// one Reserved result for each following request as far as they could be had. A request that
// cannot be had ends the group unreserved, so that asked again on its own it is refused in its
// turn.
std::vector<ReserveResult> ReserveKeyPads(Settings& settings, const std::string& settingsPath, KeyRecord& key,
                                          std::span<const PadRequest> requests,
                                          std::chrono::milliseconds wait = kKeyLockWait);

// After encryptions with key ran (to their end or not): what they reached (key.consumed as the
// engine left it) is raised into the record, counted from the end of the last reservation, and
// key shows, and the settings file keeps, the position of the next encryption. False when the
// settings file could not be written; the record then still holds the position.
bool SettleKeyPosition(Settings& settings, const std::string& settingsPath, KeyRecord& key);

// Adds to the own encryption reserved as range the digest of the cipher data it produced, so that
// reading it back is told from reading another message on the same range. False when the
// record could not be written (the message stays readable; reading it back warns then).
bool RecordOwnDigest(const KeyRecord& key, const PadRange& range, std::uint64_t digest);

// The digests of several own encryptions (a batch's files), with one save.
struct OwnDigest {
    PadRange range;
    std::uint64_t digest = 0;
};
bool RecordOwnDigests(const KeyRecord& key, std::span<const OwnDigest> digests);

// What recording a decryption's range gave.
struct DecryptionRecord {
    ReserveStatus status = ReserveStatus::NotSaved; // Reserved when recorded
    std::string failedPath;
    // Own encryptions that share pad with the message (its own exact range, with the digest of
    // its data, is no reuse: that is one's own message read back).
    std::vector<PadRange> reused;
    // PadErased: the message's range, whose pad this side erased already.
    PadRange erased;
    // The message is longer than the key: only the key's size, this many bytes, was recorded, once
    // (0: the message fits).
    std::uint64_t cutToKey = 0;
};

// What a decryption is about to read: readLength bytes of pad from where its header's offset
// start leads (DecryptionPadStart; wrapping at the key's end, as decryption reads); its data,
// dataLength bytes from there, is what reuse is judged by; digest is CipherDigest of that data.
// consume: the decryption erases the pad it reads.
struct DecryptionSpan {
    std::uint64_t start = 0;
    std::uint64_t dataLength = 0;
    std::uint64_t readLength = 0;
    bool consume = false;
    std::optional<std::uint64_t> digest;
};

// The span is recorded as used before it is read. A message whose pad this side erased already
// (decrypted before with consumption on, or a run of 32 or more 0xFF bytes in its pad) is refused
// with PadErased, before anything is recorded or read: decrypting it would give garbage.
DecryptionRecord RecordDecryption(const KeyRecord& key, const DecryptionSpan& span,
                                  std::chrono::milliseconds wait = kKeyLockWait);

// RecordDecryption for decryptions that run one after the other, in their order, under one lock
// and with one save: the results belong to a prefix of spans, each as RecordDecryption gives it.
// A message that is refused ends the group (its result is the last); so, without a result, does
// one on pad that a message before it in the group reads (that one may erase it). Nothing is
// recorded when the lock or the save fails (one result then).
std::vector<DecryptionRecord> RecordDecryptions(const KeyRecord& key, std::span<const DecryptionSpan> spans,
                                                std::chrono::milliseconds wait = kKeyLockWait);

// True when an own encryption with the digest of its data lies on exactly the range that span
// would record: only then is the digest of the message's data needed (span.digest), to tell one's
// own message read back from another one on that range. Read without the lock: a range recorded
// meanwhile makes the decryption warn, never stay silent.
bool OwnDigestOnSpan(const KeyRecord& key, const DecryptionSpan& span);

// Raises key.consumed to the position of the next encryption as the record has it (without the
// lock: the record is replaced whole, so reading it is safe); for showing and checking a key
// before it is reserved.
void RaiseFromRecord(KeyRecord& key);

// The half of key that this side encrypts in (Whole when none was chosen), and where the halves
// meet, as recorded when the half was chosen.
struct KeySplit {
    PadHalf half = PadHalf::Whole;
    std::uint64_t middle = 0;
};
KeySplit KeyHalf(const KeyRecord& key);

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

// True when the file at path served any message on record, in either direction: making a new
// key over it, mixing or normalizing it would leave every message made with it undecryptable.
bool KeyHasRecordedUse(const std::string& path);

// The end of the furthest range or position on record for the file at path; 0 for none.
std::uint64_t RecordedUseEnd(const std::string& path);

} // namespace qm
