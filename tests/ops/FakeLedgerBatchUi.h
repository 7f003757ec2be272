#pragma once
// The scripted windows of the file commands together with a stand-in for the pad ledger: each
// reservation is checked against the key and recorded, each settling counted, and nothing
// touches the user's record of positions.

#include "files/FakeBatchUi.h"
#include "ops/BatchLedger.h"
#include "platform/FileIdentity.h"

#include <functional>
#include <vector>

namespace qmtest {

class FakeLedgerBatchUi : public FakeBatchUi, public qm::BatchLedger {
public:
    std::vector<std::int64_t> shortages;    // sizes for which a shortage was reported
    std::vector<std::int64_t> keyChecks;    // sizes checked
    int saves = 0;                          // reservations saved and positions settled
    std::function<void()> onRefresh;        // stands for another instance that spent pad bytes meanwhile
    std::vector<std::int64_t> reservations; // pad bytes asked for, in order
    std::vector<std::string> recordedKeys;  // keys on record in the user's ledger
    bool refuseReservations = false;        // stands for a lock held elsewhere or a disk that refuses
    std::function<void()> onRecord;         // runs once a decryption's range is on record

    // Stands for the lock, the refresh from the record, the key check and the saved reservation.
    qm::ReserveResult reservePad(qm::KeyRecord& key, std::int64_t needed, std::int64_t padBytes) override
    {
        if (onRefresh)
            onRefresh();
        reservations.push_back(padBytes);
        if (needed >= 0) {
            keyChecks.push_back(needed);
            if (static_cast<std::int64_t>(key.size) - static_cast<std::int64_t>(key.consumed) < needed) {
                shortages.push_back(needed);
                return {qm::ReserveStatus::KeyShort, {}, 0, {}};
            }
        }
        if (refuseReservations)
            return {qm::ReserveStatus::LockBusy, {}, 0, {}};
        ++saves;
        return {qm::ReserveStatus::Reserved, {}, 0, {}};
    }
    bool keyOnRecord(const std::string& path) override { return qm::IsAnyOfFiles(path, recordedKeys); }
    std::optional<std::string> settleKeyPosition(qm::KeyRecord&) override
    {
        ++saves;
        return std::nullopt;
    }
    qm::DecryptionRecord recordDecryption(const qm::KeyRecord&, const qm::DecryptionSpan&) override
    {
        if (onRecord)
            onRecord();
        return {qm::ReserveStatus::Reserved, {}, {}, {}, 0};
    }
};

} // namespace qmtest
