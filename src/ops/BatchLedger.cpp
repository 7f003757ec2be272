/*
 * Wraps the ledger calls the batches make, so that each refusal reaches the person through ui in
 * one form: a shortage by its own report, any other refused status by the text
 * ReserveFailureMessage builds. The reservation helpers return only ranges actually reserved. The
 * decryption helpers also fill in reused, and warn when the record was cut to the key.
 */
#include "ops/BatchLedger.h"

#include "ops/LedgerMessages.h"

namespace qm {

namespace {

// True only for Reserved; KeyShort reports needed against the key, and any other status reports
// the ledger's refusal.
bool ReportUnlessReserved(const ReserveResult& result, const KeyRecord& key, std::int64_t needed, BatchUi& ui)
{
    if (result.status == ReserveStatus::Reserved)
        return true;
    if (result.status == ReserveStatus::KeyShort)
        ui.reportShortage(needed, key);
    else
        ui.reportLedgerRefusal(ReserveFailureMessage(result));
    return false;
}

} // namespace

bool ReserveOrReport(KeyRecord& key, std::int64_t needed, std::int64_t padBytes, BatchLedger& ledger, BatchUi& ui)
{
    return ReportUnlessReserved(ledger.reservePad(key, needed, padBytes), key, needed, ui);
}

std::vector<PadRange> ReserveSeveralOrReport(KeyRecord& key, std::span<const PadRequest> requests, BatchLedger& ledger,
                                             BatchUi& ui)
{
    const std::vector<ReserveResult> results = ledger.reservePads(key, requests);
    std::vector<PadRange> ranges;
    // Only the first result is reported; an empty result list or a refused first gives no ranges.
    if (results.empty() || !ReportUnlessReserved(results.front(), key, requests[0].needed, ui))
        return ranges;
    // The front is checked again here, and the ranges stop at the first result not reserved, so
    // the caller gets a prefix it can run in order.
    for (const ReserveResult& result : results) {
        if (result.status != ReserveStatus::Reserved)
            break;
        ranges.push_back(result.reserved);
    }
    return ranges;
}

bool RecordOrReport(const KeyRecord& key, const DecryptionSpan& span, const std::string& file, std::string& reused,
                    BatchLedger& ledger, BatchUi& ui)
{
    return ReportRecord(ledger.recordDecryption(key, span), file, reused, ui);
}

bool ReportRecord(const DecryptionRecord& record, const std::string& file, std::string& reused, BatchUi& ui)
{
    // reused is filled in even when the record is refused.
    reused = RangesText(record.reused);
    if (record.status == ReserveStatus::Reserved) {
        if (record.cutToKey > 0)
            ui.reportWarning(file, {Str::DecryptionCutToKey, std::to_string(record.cutToKey)});
        return true;
    }
    // The record's status, failed path and erased details go through the same message as a refused
    // reservation.
    ui.reportLedgerRefusal(ReserveFailureMessage({record.status, record.failedPath, 0, record.erased}));
    return false;
}

void SettleAndReport(KeyRecord& key, BatchLedger& ledger, BatchUi& ui)
{
    // Only a settings file that could not be written is told; otherwise nothing is said.
    if (const std::optional<std::string> unsaved = ledger.settleKeyPosition(key))
        ui.reportSettingsNotSaved(*unsaved);
}

} // namespace qm
