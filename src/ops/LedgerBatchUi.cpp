/*
 * Carries the pad ledger's hooks for file commands. reservePad asks the ledger for pad and notes
 * where the first key stood. saveKeyState later settles the key's position from that note.
 * recordDecryption enters a decrypted span and returns the ranges it shares. Each failure beeps
 * and opens an error box through the port's text().
 */
#include "ops/LedgerBatchUi.h"

#include "ops/LedgerMessages.h"
#include "ops/PadLedger.h"

namespace qm {

LedgerBatchUi::LedgerBatchUi(std::function<Settings&()> settings, std::function<std::string()> settingsPath)
    : m_settings(std::move(settings)), m_settingsPath(std::move(settingsPath))
{
}

bool LedgerBatchUi::reservePad(KeyRecord& key, std::int64_t needed, std::int64_t padBytes)
{
    (void)key; // always entry 0 of the settings, which the ledger raises and measures itself
    const ReserveResult result = ReserveKeyPad(m_settings(), m_settingsPath(), needed, padBytes);
    if (result.status != ReserveStatus::Reserved) {
        reportLedgerFailure(result, needed);
        return false;
    }
    // Kept so that saveKeyState settles from the position entry 0 held right after this
    // reservation, not from wherever the run later moved it.
    m_start = m_settings().keys[0].consumed;
    m_reserved = true;
    return true;
}

void LedgerBatchUi::saveKeyState()
{
    Settings& settings = m_settings();
    // With no reservation since the last save, the current position is its own start.
    const std::uint64_t start = m_reserved ? m_start : settings.keys[0].consumed;
    // Cleared so a later save without a new reservation does not reuse a stale start.
    m_reserved = false;
    if (!SettleKeyPosition(settings, m_settingsPath(), start))
        reportSettingsNotSaved(m_settingsPath());
}

bool LedgerBatchUi::recordDecryption(const KeyRecord& key, std::uint64_t start, std::uint64_t dataLength,
                                     std::uint64_t readLength, std::string& reused)
{
    const DecryptionRecord record = RecordDecryption(key, start, dataLength, readLength);
    // Filled before the status is checked, so the caller gets the shared ranges even when
    // recording failed.
    reused = RangesText(record.reused);
    if (record.status == ReserveStatus::Reserved)
        return true;
    // A decryption asks for no amount of pad, so needed is -1 and spentAt is 0.
    reportLedgerFailure({record.status, record.failedPath, 0}, -1);
    return false;
}

void LedgerBatchUi::reportLedgerFailure(const ReserveResult& result, std::int64_t)
{
    const PadFaultMessage message = ReserveFailureMessage(result);
    beep();
    showMessage(text(message.id, message.argument), text(Str::ErrorCaption, {}), MessageIcon::Error);
}

void LedgerBatchUi::reportSettingsNotSaved(const std::string& settingsPath)
{
    beep();
    showMessage(text(Str::SettingsNotSaved, settingsPath), text(Str::AttentionCaption, {}), MessageIcon::Warning);
}

} // namespace qm
