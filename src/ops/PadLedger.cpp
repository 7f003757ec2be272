#include "ops/PadLedger.h"

#include "engine/Pad.h"
#include "engine/PadFault.h"
#include "engine/SpentPad.h"
#include "ops/KeyMeasure.h"
#include "platform/BinaryFile.h"
#include "platform/FileLock.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace qm {

namespace {

// Spent pad is looked for ahead of an encryption in this much of its pad; beyond, the engine
// still refuses it, as it meets it.
constexpr std::uint64_t kSpentScanLimit = 1 << 20;
// A key spent in many scattered runs is better checked than searched through.
constexpr int kSpentSkipsAllowed = 64;

std::string InRecordFolder(const char* name)
{
    const std::string folder = PadRecordFolder();
    return folder.empty() ? std::string() : folder + "/" + name;
}

std::string CanonicalPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical.string();
}

struct HalfBounds {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
};

HalfBounds BoundsOf(const PadRecordEntry& entry, std::uint64_t size)
{
    const std::uint64_t middle = std::min(entry.middle, size);
    switch (entry.half) {
    case PadHalf::First:
        return {0, middle};
    case PadHalf::Second:
        return {middle, size};
    case PadHalf::Whole:
        break;
    }
    return {0, size};
}

bool Overlaps(const PadRange& range, std::uint64_t start, std::uint64_t end)
{
    return range.start < end && start < range.end;
}

// The first position at or after from where [position, position + length) meets no range.
std::uint64_t SkipRanges(const std::vector<PadRange>& ranges, std::uint64_t from, std::uint64_t length)
{
    for (bool moved = true; moved;) {
        moved = false;
        for (const PadRange& range : ranges) {
            if (Overlaps(range, from, from + std::max<std::uint64_t>(length, 1))) {
                from = range.end;
                moved = true;
            }
        }
    }
    return from;
}

// Where this side's next encryption may start: behind the floor, the recorded position and every
// range on record in its half, own or decrypted. A gap below a range is never filled: it may hold
// a message not read yet (lost, or late), whose pad the other side already spent.
std::uint64_t ForwardStart(const PadRecordEntry& entry, std::uint64_t floor, const HalfBounds& half)
{
    std::uint64_t start = std::max({floor, entry.position, half.low});
    for (const PadRange& range : entry.ranges)
        if (range.end > half.low && (entry.half != PadHalf::First || range.start < half.high))
            start = std::max(start, range.end);
    return start;
}

// The ledger's hold on the record: the folder checked, the lock taken, the record read.
class LedgerAccess {
public:
    explicit LedgerAccess(std::chrono::milliseconds wait)
    {
        const std::string folder = PadRecordFolder();
        m_recordPath = PadRecordPath();
        if (!MakePrivateFolder(folder)) {
            fail(ReserveStatus::NotSaved, m_recordPath.empty() ? std::string("$HOME") : m_recordPath);
            return;
        }
        if (!IsTrustedFolder(folder)) {
            fail(ReserveStatus::FolderUntrusted, folder);
            return;
        }
        m_lock.emplace(PadLockPath(), wait);
        if (m_lock->outcome() == FileLock::Outcome::Busy) {
            fail(ReserveStatus::LockBusy, {});
            return;
        }
        if (!m_lock->held()) {
            fail(ReserveStatus::NotSaved, PadLockPath());
            return;
        }
        if (LoadPadRecord(m_recordPath, m_record) == RecordLoad::Damaged)
            fail(ReserveStatus::RecordDamaged, m_recordPath);
    }

    bool ok() const { return m_failure.status == ReserveStatus::Reserved; }
    const ReserveResult& failure() const { return m_failure; }
    // Copies why the ledger failed into a result that names a status and a path.
    template <typename Result>
    Result& failInto(Result& result) const
    {
        result.status = m_failure.status;
        result.failedPath = m_failure.failedPath;
        return result;
    }
    PadRecord& record() { return m_record; }

    bool save()
    {
        if (SavePadRecord(m_recordPath, m_record))
            return true;
        fail(ReserveStatus::NotSaved, m_recordPath);
        return false;
    }

private:
    void fail(ReserveStatus status, std::string path) { m_failure = {status, std::move(path), 0, {}}; }

    std::string m_recordPath;
    std::optional<FileLock> m_lock;
    PadRecord m_record;
    ReserveResult m_failure{ReserveStatus::Reserved, {}, 0, {}};
};

// Where spent pad begins in [start, start + length) of the key file, and where that run ends;
// nothing when there is none (or the file cannot be read: the engine then reports).
std::optional<std::pair<std::uint64_t, std::uint64_t>> FindSpentPad(const std::string& keyPath, std::uint64_t start,
                                                                    std::uint64_t length)
{
    BinaryFile pad(keyPath, BinaryFile::Mode::Read);
    if (!pad.isOpen() || !pad.seek(static_cast<std::int64_t>(start)))
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(length, kSpentScanLimit)));
    bytes.resize(pad.read(bytes.data(), bytes.size()));
    std::int64_t carry = 0;
    const std::optional<std::int64_t> run = FindSpentRun(bytes.data(), bytes.size(), carry);
    if (!run)
        return std::nullopt;
    std::uint64_t end = start + static_cast<std::uint64_t>(*run);
    std::uint8_t byte = 0xFF;
    pad.seek(static_cast<std::int64_t>(end));
    while (pad.read(&byte, 1) == 1 && byte == 0xFF)
        ++end;
    return std::make_pair(start + static_cast<std::uint64_t>(*run), end);
}

// The range a decryption of span records at its header's position, up to the key's end (data
// longer than what is left of the key goes on at its start, as decryption reads).
PadRange FirstDecryptionPiece(const DecryptionSpan& span, std::uint64_t size, RangeUse use)
{
    const std::uint64_t start = DecryptionPadStart(static_cast<std::uint32_t>(span.start), size);
    const std::uint64_t length = std::min(std::max(span.readLength, span.dataLength), size);
    return {start, std::min(size, start + length), use, std::nullopt};
}

// The ranges a decryption of span records: the first piece, and what runs past the key's end
// goes on at its start, as decryption reads (never more than the key's size in all).
std::vector<PadRange> DecryptionPieces(const DecryptionSpan& span, std::uint64_t size, RangeUse use)
{
    const std::uint64_t length = std::min(std::max(span.readLength, span.dataLength), size);
    std::vector<PadRange> pieces{FirstDecryptionPiece(span, size, use)};
    if (const std::uint64_t left = length - (pieces[0].end - pieces[0].start); left > 0)
        pieces.push_back({0, left, use, std::nullopt});
    return pieces;
}

// An own encryption recorded on exactly the range piece; null for none.
const PadRange* OwnRangeAt(const PadRecordEntry& entry, const PadRange& piece)
{
    for (const PadRange& range : entry.ranges)
        if (range.use == RangeUse::Encrypted && range.start == piece.start && range.end == piece.end)
            return &range;
    return nullptr;
}

std::uint64_t Clamp32(std::uint64_t value)
{
    return std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max());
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

std::optional<std::uint64_t> FreeStretch(const PadRecordEntry& entry, std::uint64_t floor, std::uint64_t size,
                                         std::uint64_t needed, std::uint64_t length)
{
    const HalfBounds half = BoundsOf(entry, size);
    // Only a half that ends at the key's end may be read past: the engine stops there.
    const std::uint64_t room = half.high == size ? std::numeric_limits<std::uint64_t>::max() : half.high;
    std::uint64_t start = ForwardStart(entry, floor, half);
    for (;;) {
        const std::uint64_t skipped = SkipRanges(entry.ranges, start, std::max(needed, std::min(length, room)));
        if (skipped == start)
            break;
        start = skipped;
    }
    if (start + needed > half.high || (room != std::numeric_limits<std::uint64_t>::max() && start + length > room))
        return std::nullopt;
    return start;
}

std::uint64_t NextEncryptionStart(const PadRecordEntry& entry, std::uint64_t floor, std::uint64_t size)
{
    const HalfBounds half = BoundsOf(entry, size);
    return std::min(ForwardStart(entry, floor, half), half.high);
}

ReserveResult ReserveKeyPad(Settings& settings, const std::string& settingsPath, KeyRecord& key, std::int64_t needed,
                            std::int64_t padBytes, std::chrono::milliseconds wait)
{
    const PadRequest request{needed, padBytes};
    return ReserveKeyPads(settings, settingsPath, key, {&request, 1}, wait).front();
}

std::vector<ReserveResult> ReserveKeyPads(Settings& settings, const std::string& settingsPath, KeyRecord& key,
                                          std::span<const PadRequest> requests, std::chrono::milliseconds wait)
{
    LedgerAccess ledger(wait);
    if (!ledger.ok())
        return {ledger.failure()};
    if (requests.empty())
        return {{ReserveStatus::NotSaved, {}, 0, {}}};
    RaiseKeyPositions(settings, settingsPath);
    key.consumed = std::max(key.consumed, KnownKeyPosition(settings, key.path));
    MeasureKey(key);
    const std::optional<FileId> id = IdentifyFile(key.path);
    // A key file that cannot be seen cannot be recorded; no pad is read from it either.
    if (!id) {
        if (requests[0].needed >= 0 && KeyIsShort(requests[0].needed, key))
            return {{ReserveStatus::KeyShort, {}, 0, {}}};
        return {{ReserveStatus::NotSaved, key.path, 0, {}}};
    }
    PadRecordEntry& entry = ledger.record().entry(*id, CanonicalPath(key.path));
    std::vector<ReserveResult> results;
    // Each range starts where the one before ends, as it would after that run.
    std::uint64_t floor = key.consumed;
    for (const PadRequest& request : requests) {
        const bool first = results.empty();
        const auto data = static_cast<std::uint64_t>(std::max<std::int64_t>(request.needed, 0));
        const auto length = static_cast<std::uint64_t>(std::max<std::int64_t>(request.padBytes, 0));
        std::optional<std::uint64_t> start;
        std::optional<std::uint64_t> firstSpent;
        std::optional<ReserveResult> refused;
        for (int skips = 0;; ++skips) {
            start = FreeStretch(entry, floor, key.size, data, length);
            // Room that only spent pad took away is named by where the spent pad begins.
            if (!start && firstSpent) {
                refused = {ReserveStatus::PadSpent, key.path, *firstSpent, {}};
                break;
            }
            if (!start) {
                if (first)
                    key.consumed =
                        static_cast<std::uint32_t>(Clamp32(NextEncryptionStart(entry, key.consumed, key.size)));
                refused = {ReserveStatus::KeyShort, {}, 0, {}};
                break;
            }
            const auto spent = FindSpentPad(key.path, *start, std::max<std::uint64_t>(data, 1));
            if (!spent)
                break;
            if (!firstSpent)
                firstSpent = spent->first;
            if (skips == kSpentSkipsAllowed) {
                refused = {ReserveStatus::PadSpent, key.path, *firstSpent, {}};
                break;
            }
            floor = spent->second;
        }
        // A later request that cannot be had ends the group unreserved: asked again on its own,
        // it is refused in its turn.
        if (refused) {
            if (first)
                return {*refused};
            break;
        }
        const std::uint64_t end = std::min(*start + length, std::uint64_t{key.size});
        PadRange reserved{*start, std::max(end, *start), RangeUse::Encrypted, std::nullopt};
        if (end > *start)
            entry.ranges.push_back(reserved);
        entry.position = std::max(entry.position, end);
        results.push_back({ReserveStatus::Reserved, {}, 0, reserved});
        floor = std::max(end, *start);
    }
    if (!ledger.save())
        return {ledger.failure()};
    const std::uint64_t firstStart = results.front().reserved.start;
    key.consumed = static_cast<std::uint32_t>(Clamp32(NextEncryptionStart(entry, 0, key.size)));
    const bool saved = SaveSettings(settings, settingsPath);
    key.consumed = static_cast<std::uint32_t>(firstStart);
    if (!saved)
        return {{ReserveStatus::NotSaved, settingsPath, 0, results.front().reserved}};
    return results;
}

bool SettleKeyPosition(Settings& settings, const std::string& settingsPath, KeyRecord& key)
{
    const std::uint64_t reached = key.consumed;
    const std::optional<FileId> id = IdentifyFile(key.path);
    PadRecord record;
    // What the record covers up to reached already: the position, and a range on record that
    // begins below it (a decryption raises the key to its end, and spends nothing of this side's).
    const auto covered = [&] {
        std::uint64_t known = record.positionOf(*id);
        if (const PadRecordEntry* entry = record.find(*id))
            for (const PadRange& range : entry->ranges)
                if (range.start < reached)
                    known = std::max(known, range.end);
        return known;
    };
    if (id && LoadPadRecord(PadRecordPath(), record) == RecordLoad::Loaded && reached > covered()) {
        // Only a run that read more than it reserved gets here; its pad is spent all the same,
        // from the end of the last reservation (the furthest own range) on.
        LedgerAccess ledger(kKeyLockWait);
        if (ledger.ok()) {
            PadRecordEntry& entry = ledger.record().entry(*id, CanonicalPath(key.path));
            const std::uint64_t start = entry.position;
            const std::uint64_t end = std::min(reached, std::uint64_t{key.size});
            if (end > start)
                entry.ranges.push_back({start, end, RangeUse::Encrypted, std::nullopt});
            entry.position = std::max(entry.position, end);
            ledger.save();
        }
    }
    key.consumed = static_cast<std::uint32_t>(std::min<std::uint64_t>(reached, key.size));
    RaiseFromRecord(key);
    return SaveSettings(settings, settingsPath);
}

bool RecordOwnDigest(const KeyRecord& key, const PadRange& range, std::uint64_t digest)
{
    const OwnDigest own{range, digest};
    return RecordOwnDigests(key, {&own, 1});
}

bool RecordOwnDigests(const KeyRecord& key, std::span<const OwnDigest> digests)
{
    LedgerAccess ledger(kKeyLockWait);
    const std::optional<FileId> id = IdentifyFile(key.path);
    if (!ledger.ok() || !id)
        return false;
    for (PadRange& own : ledger.record().entry(*id, CanonicalPath(key.path)).ranges)
        for (const OwnDigest& made : digests)
            if (own.use == RangeUse::Encrypted && own.start == made.range.start && own.end == made.range.end)
                own.digest = made.digest;
    return ledger.save();
}

bool OwnDigestOnSpan(const KeyRecord& key, const DecryptionSpan& span)
{
    const std::optional<FileId> id = IdentifyFile(key.path);
    KeyRecord measured = key;
    MeasureKey(measured);
    PadRecord record;
    if (!id || measured.size == 0 || LoadPadRecord(PadRecordPath(), record) != RecordLoad::Loaded)
        return false;
    const PadRecordEntry* entry = record.find(*id);
    const PadRange* own =
        entry ? OwnRangeAt(*entry, FirstDecryptionPiece(span, measured.size, RangeUse::Decrypted)) : nullptr;
    return own && own->digest.has_value();
}

namespace {

// RecordDecryption's work on the entry of a key of size bytes, under the lock; the caller saves.
DecryptionRecord RecordSpan(PadRecordEntry& entry, const std::string& keyPath, std::uint64_t size,
                            const DecryptionSpan& span)
{
    DecryptionRecord result;
    const std::uint64_t length = std::max(span.readLength, span.dataLength);
    const std::uint64_t start = DecryptionPadStart(static_cast<std::uint32_t>(span.start), size);
    const std::uint64_t dataEnd = start + span.dataLength;
    // Pad this side erased already gives garbage: refused before a byte of it is read, so that an
    // earlier output of the same message is never replaced by it.
    const PadRange message{start, std::min(dataEnd, size), RangeUse::Decrypted, std::nullopt};
    if (message.end > message.start) {
        bool erased = FindSpentPad(keyPath, message.start, message.end - message.start).has_value();
        for (const PadRange& range : entry.ranges)
            erased = erased || (range.use == RangeUse::Erased && Overlaps(range, message.start, message.end));
        if (erased) {
            result.status = ReserveStatus::PadErased;
            result.erased = message;
            return result;
        }
    }
    // Data longer than the key cannot be a message: its pad is the whole key, recorded once.
    if (length > size)
        result.cutToKey = size;
    const std::vector<PadRange> pieces =
        DecryptionPieces(span, size, span.consume ? RangeUse::Erased : RangeUse::Decrypted);
    // One's own message read back has exactly the range its encryption recorded and, where the
    // encryption recorded one, the same digest: another message on the same range is reuse.
    const PadRange* own = OwnRangeAt(entry, pieces[0]);
    const bool ownMessage = own && (!own->digest || own->digest == span.digest);
    for (const PadRange& range : entry.ranges) {
        const bool sharesData =
            Overlaps(range, start, std::min(dataEnd, size)) || (dataEnd > size && Overlaps(range, 0, dataEnd - size));
        if (range.use == RangeUse::Encrypted && sharesData && !ownMessage)
            result.reused.push_back(range);
    }
    for (const PadRange& piece : pieces) {
        bool known = false;
        for (PadRange& range : entry.ranges) {
            if (range.use == RangeUse::Encrypted || range.start != piece.start || range.end != piece.end)
                continue;
            known = true;
            if (piece.use == RangeUse::Erased)
                range.use = RangeUse::Erased;
        }
        if (!known)
            entry.ranges.push_back(piece);
    }
    result.status = ReserveStatus::Reserved;
    return result;
}

} // namespace

DecryptionRecord RecordDecryption(const KeyRecord& key, const DecryptionSpan& span, std::chrono::milliseconds wait)
{
    return RecordDecryptions(key, {&span, 1}, wait).front();
}

std::vector<DecryptionRecord> RecordDecryptions(const KeyRecord& key, std::span<const DecryptionSpan> spans,
                                                std::chrono::milliseconds wait)
{
    DecryptionRecord failed;
    LedgerAccess ledger(wait);
    if (!ledger.ok())
        return {ledger.failInto(failed)};
    const std::optional<FileId> id = IdentifyFile(key.path);
    KeyRecord measured = key;
    MeasureKey(measured);
    const std::uint64_t size = measured.size;
    std::vector<DecryptionRecord> results;
    bool recorded = false;
    std::vector<PadRange> group; // what this group recorded so far
    for (const DecryptionSpan& span : spans) {
        if (!id || size == 0 || std::max(span.readLength, span.dataLength) == 0) {
            results.push_back({ReserveStatus::Reserved, {}, {}, {}, 0}); // nothing of the key will be read
            continue;
        }
        // A message on pad that one before it in the group reads waits for its own turn: that one
        // may erase the pad, and then this one must be refused, not decrypted into garbage.
        const std::vector<PadRange> pieces = DecryptionPieces(span, size, RangeUse::Decrypted);
        const bool meetsGroup = std::any_of(group.begin(), group.end(), [&](const PadRange& earlier) {
            return std::any_of(pieces.begin(), pieces.end(),
                               [&](const PadRange& piece) { return Overlaps(earlier, piece.start, piece.end); });
        });
        if (!results.empty() && meetsGroup)
            break;
        group.insert(group.end(), pieces.begin(), pieces.end());
        results.push_back(RecordSpan(ledger.record().entry(*id, CanonicalPath(key.path)), key.path, size, span));
        // A refused message ends the group: nothing behind it is recorded.
        if (results.back().status != ReserveStatus::Reserved)
            break;
        recorded = true;
    }
    if (results.empty())
        return {failed};
    if (recorded && !ledger.save())
        return {ledger.failInto(failed)};
    return results;
}

void RaiseFromRecord(KeyRecord& key)
{
    const std::optional<FileId> id = IdentifyFile(key.path);
    PadRecord record;
    if (!id || LoadPadRecord(PadRecordPath(), record) != RecordLoad::Loaded)
        return;
    if (const PadRecordEntry* entry = record.find(*id)) {
        std::uint64_t size = key.size;
        if (size == 0) {
            KeyRecord measured = key;
            MeasureKey(measured);
            size = measured.size;
        }
        // A key that could not be measured keeps what it knew, raised to the recorded position.
        const std::uint64_t next = size == 0 ? std::max<std::uint64_t>(key.consumed, entry->position)
                                             : NextEncryptionStart(*entry, key.consumed, size);
        key.consumed = static_cast<std::uint32_t>(Clamp32(std::max<std::uint64_t>(key.consumed, next)));
    }
}

KeySplit KeyHalf(const KeyRecord& key)
{
    const std::optional<FileId> id = IdentifyFile(key.path);
    PadRecord record;
    if (!id || LoadPadRecord(PadRecordPath(), record) != RecordLoad::Loaded)
        return {};
    const PadRecordEntry* entry = record.find(*id);
    return entry ? KeySplit{entry->half, entry->middle} : KeySplit{};
}

HalfResult SetKeyHalf(const KeyRecord& key, PadHalf half, std::chrono::milliseconds wait)
{
    HalfResult result;
    LedgerAccess ledger(wait);
    if (!ledger.ok()) {
        return ledger.failInto(result);
    }
    KeyRecord measured = key;
    MeasureKey(measured);
    const std::optional<FileId> id = IdentifyFile(key.path);
    if (!id || measured.size == 0) {
        result.failedPath = key.path;
        return result;
    }
    PadRecordEntry& entry = ledger.record().entry(*id, CanonicalPath(key.path));
    PadRecordEntry chosen = entry;
    chosen.half = half;
    chosen.middle = measured.size / 2;
    // The settings' position was spent up to, whatever the record still knows (it may have been
    // removed): kept as the record's, it stays the floor when this half is lifted again.
    chosen.position = std::max<std::uint64_t>(entry.position, key.consumed);
    if (half != PadHalf::Whole) {
        const HalfBounds bounds = BoundsOf(chosen, measured.size);
        // What was spent before ranges were recorded lies before the position.
        bool used = chosen.position > bounds.low;
        for (const PadRange& range : entry.ranges)
            used = used || Overlaps(range, bounds.low, bounds.high);
        if (used && !(entry.half == half)) {
            result.change = HalfChange::HalfInUse;
            return result;
        }
        if (entry.half == half)
            chosen.middle = entry.middle;
    } else {
        chosen.middle = 0;
    }
    entry = chosen;
    if (!ledger.save()) {
        return ledger.failInto(result);
    }
    result.change = HalfChange::Changed;
    return result;
}

std::uint64_t RecordedUseEnd(const std::string& path)
{
    const std::optional<FileId> id = IdentifyFile(path);
    PadRecord record;
    if (!id || LoadPadRecord(PadRecordPath(), record) != RecordLoad::Loaded)
        return 0;
    const PadRecordEntry* entry = record.find(*id);
    if (!entry)
        return 0;
    std::uint64_t end = entry->position;
    for (const PadRange& range : entry->ranges)
        end = std::max(end, range.end);
    return end;
}

bool KeyHasRecordedUse(const std::string& path)
{
    return RecordedUseEnd(path) > 0;
}

bool SaveSettingsNow(const Settings& settings, const std::string& settingsPath)
{
    // The merge reads the file's history and writes it back: under the lock that reservations
    // take, no other Quillmark program writes in between. A lock that cannot be had (no
    // record folder, or held past the wait) does not stop the save: losing the settings would
    // be worse, and positions are never lowered either way.
    const std::string folder = PadRecordFolder();
    if (folder.empty() || !MakePrivateFolder(folder))
        return SaveSettings(settings, settingsPath);
    const FileLock lock(PadLockPath(), kKeyLockWait);
    return SaveSettings(settings, settingsPath);
}

} // namespace qm
