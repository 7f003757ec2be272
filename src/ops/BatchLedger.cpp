#include "ops/BatchLedger.h"

#include "ops/LedgerMessages.h"

namespace qm {

bool ReserveOrReport(KeyRecord& key, std::int64_t needed, std::int64_t padBytes, BatchLedger& ledger, BatchUi& ui)
{
    const ReserveResult result = ledger.reservePad(key, needed, padBytes);
    if (result.status == ReserveStatus::Reserved)
        return true;
    if (result.status == ReserveStatus::KeyShort)
        ui.reportShortage(needed, key);
    else
        ui.reportLedgerRefusal(ReserveFailureMessage(result));
    return false;
}

bool RecordOrReport(const KeyRecord& key, const DecryptionSpan& span, const std::string& file, std::string& reused,
                    BatchLedger& ledger, BatchUi& ui)
{
    const DecryptionRecord record = ledger.recordDecryption(key, span);
    reused = RangesText(record.reused);
    if (record.status == ReserveStatus::Reserved) {
        if (record.cutToKey > 0)
            ui.reportWarning(file, {Str::DecryptionCutToKey, std::to_string(record.cutToKey)});
        return true;
    }
    ui.reportLedgerRefusal(ReserveFailureMessage({record.status, record.failedPath, 0, record.erased}));
    return false;
}

void SettleAndReport(KeyRecord& key, BatchLedger& ledger, BatchUi& ui)
{
    if (const std::optional<std::string> unsaved = ledger.settleKeyPosition(key))
        ui.reportSettingsNotSaved(*unsaved);
}

} // namespace qm
