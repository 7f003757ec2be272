/*
 * Reserves pad for the current key in a fixed order. It makes the private record folder, takes the
 * shared lock, loads the position record, raises entry 0 to the highest known position and checks
 * that enough pad remains. It then writes the advanced position to the record first and to the
 * settings file second. RaiseFromRecord reads the record without the lock, only to show a key's
 * position.
 */
#include "app/KeyReservation.h"

#include "app/KeyHistory.h"
#include "app/PadRecord.h"
#include "files/PadReservation.h"
#include "platform/FileLock.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace qm {

namespace {

std::string InRecordFolder(const char* name)
{
    const std::string folder = PadRecordFolder();
    return folder.empty() ? std::string() : folder + "/" + name;
}

std::uint32_t Raised(std::uint32_t consumed, std::uint64_t recorded)
{
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    // The recorded 64-bit position is capped to the 32-bit range before the max: a recorded
    // 5000000000 becomes 4294967295.
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(consumed, std::min(recorded, kLargest)));
}

std::string CanonicalPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    // When canonicalisation fails, the path is kept as given.
    return error ? path : canonical.string();
}

ReserveResult Failed(ReserveStatus status, std::string path = {})
{
    return {status, std::move(path)};
}

} // namespace

std::string PadRecordPath()
{
    return InRecordFolder(kPadRecordName);
}

std::string PadLockPath()
{
    return InRecordFolder(kPadLockName);
}

ReserveResult ReserveKeyPad(Settings& settings, const std::string& settingsPath, std::int64_t needed,
                            std::int64_t padBytes, std::chrono::milliseconds wait)
{
    const std::string folder = PadRecordFolder();
    const std::string recordPath = PadRecordPath();
    if (!MakePrivateFolder(folder))
        return Failed(ReserveStatus::NotSaved, recordPath.empty() ? std::string("$HOME") : recordPath);
    const FileLock lock(PadLockPath(), wait);
    // Busy is told apart from other lock failures, so the caller can report a waiting conflict.
    if (lock.outcome() == FileLock::Outcome::Busy)
        return Failed(ReserveStatus::LockBusy);
    if (!lock.held())
        return Failed(ReserveStatus::NotSaved, PadLockPath());

    PadRecord record;
    // A missing record reads as empty; only a damaged one stops the reservation.
    if (LoadPadRecord(recordPath, record) == RecordLoad::Damaged)
        return Failed(ReserveStatus::RecordDamaged, recordPath);
    RaiseKeyPositions(settings, settingsPath);
    KeyRecord& key = settings.keys[0];
    MeasureKey(key);
    const std::optional<FileId> id = IdentifyFile(key.path);
    if (id)
        key.consumed = Raised(key.consumed, record.positionOf(*id));
    if (needed >= 0 && KeyIsShort(needed, key))
        return Failed(ReserveStatus::KeyShort);
    // A key file that cannot be seen cannot be recorded; no pad is read from it either.
    if (!id)
        return Failed(ReserveStatus::NotSaved, key.path);

    const std::uint32_t start = key.consumed;
    const std::uint32_t reserved = ReservedConsumed(start, padBytes);
    record.raise(*id, reserved, CanonicalPath(key.path));
    if (!SavePadRecord(recordPath, record))
        return Failed(ReserveStatus::NotSaved, recordPath);
    // The settings file receives the reserved position, then the caller's copy is put back to
    // start, where the encryption reads from.
    key.consumed = reserved;
    const bool saved = SaveSettings(settings, settingsPath);
    key.consumed = start;
    if (!saved)
        return Failed(ReserveStatus::NotSaved, settingsPath);
    return {ReserveStatus::Reserved, {}};
}

void RaiseFromRecord(KeyRecord& key)
{
    const std::optional<FileId> id = IdentifyFile(key.path);
    PadRecord record;
    // A missing or damaged record, or a file that cannot be identified, leaves key.consumed
    // unchanged.
    if (id && LoadPadRecord(PadRecordPath(), record) == RecordLoad::Loaded)
        key.consumed = Raised(key.consumed, record.positionOf(*id));
}

} // namespace qm
