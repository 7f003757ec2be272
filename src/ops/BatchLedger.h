#pragma once
// What the file batches and the self-test need of the pad ledger: a reservation before an
// encryption reads pad, the settling of the key's position after it, and the record of a
// decryption's range before it is read. The key session gives the real ledger; tests give a double.

#include "engine/KeyRecord.h"
#include "files/BatchUi.h"
#include "ops/PadLedger.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qm {

class BatchLedger {
public:
    virtual ~BatchLedger() = default;

    // Chooses and saves the range of an encryption of needed bytes (below 0: no shortage check)
    // that reads padBytes of pad, under the lock every Quillmark program takes; on success
    // key.consumed is left at the range's start. Only Reserved allows encrypting.
    virtual ReserveResult reservePad(KeyRecord& key, std::int64_t needed, std::int64_t padBytes) = 0;

    // reservePad for encryptions that run one after the other, in their order, reserved and saved
    // together (ReserveKeyPads): results for a prefix of requests, the first as reservePad gives
    // it. A ledger that cannot group them reserves the first alone.
    virtual std::vector<ReserveResult> reservePads(KeyRecord& key, std::span<const PadRequest> requests)
    {
        return {reservePad(key, requests[0].needed, requests[0].padBytes)};
    }

    // After encryptions ran (to their end or not): what key reached goes to the record and the
    // settings file at once, so that a crash cannot lose it. The settings file's path when it could
    // not be written (the record holds the position then all the same).
    virtual std::optional<std::string> settleKeyPosition(KeyRecord& key) = 0;

    // Before a decryption reads its span of pad: the range goes on record, so that no reply is
    // encrypted with it; a message whose pad this side erased already is refused (PadErased).
    virtual DecryptionRecord recordDecryption(const KeyRecord& key, const DecryptionSpan& span) = 0;

    // recordDecryption for decryptions that run one after the other, in their order, recorded and
    // saved together (RecordDecryptions): results for a prefix of spans, the first as
    // recordDecryption gives it. A ledger that cannot group them records the first alone.
    virtual std::vector<DecryptionRecord> recordDecryptions(const KeyRecord& key, std::span<const DecryptionSpan> spans)
    {
        return {recordDecryption(key, spans[0])};
    }

    // Whether span.digest is needed for the record (OwnDigestOnSpan): reading a message's data
    // for it costs a pass over the file, needed only on exactly the range of an own encryption.
    virtual bool digestNeeded(const KeyRecord& /*key*/, const DecryptionSpan& /*span*/) { return false; }

    // After encryptions ran: the digests of their cipher data, by which reading one back is told
    // from another message on its range (RecordOwnDigests). A ledger without a record keeps none.
    virtual void recordOwnDigests(const KeyRecord& /*key*/, std::span<const OwnDigest> /*digests*/) {}

    // True when the file at path is a key on record (as a file: device and inode): no output may
    // replace it.
    virtual bool keyOnRecord(const std::string& path) = 0;
};

// The three calls as the batches make them, each failure told through ui in the same words:
// false when the reservation or record was refused (nothing may be read of the pad then).
bool ReserveOrReport(KeyRecord& key, std::int64_t needed, std::int64_t padBytes, BatchLedger& ledger, BatchUi& ui);
// The same for several encryptions in their order (reservePads): the ranges reserved for a prefix
// of requests; empty when the first was refused.
std::vector<PadRange> ReserveSeveralOrReport(KeyRecord& key, std::span<const PadRequest> requests, BatchLedger& ledger,
                                             BatchUi& ui);
// reused receives the ranges of one's own encryptions that the message shares (empty for none).
// Data of file longer than the key (a forced decryption of what cannot be a message) are
// recorded as the whole key, once, and the person is told so.
bool RecordOrReport(const KeyRecord& key, const DecryptionSpan& span, const std::string& file, std::string& reused,
                    BatchLedger& ledger, BatchUi& ui);
// The same for a decryption recorded already (with others, ahead of its turn).
bool ReportRecord(const DecryptionRecord& record, const std::string& file, std::string& reused, BatchUi& ui);
void SettleAndReport(KeyRecord& key, BatchLedger& ledger, BatchUi& ui);

} // namespace qm
