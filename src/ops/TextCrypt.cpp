#include "ops/TextCrypt.h"

#include "engine/Encrypt.h"
#include "files/BatchSteps.h"
#include "files/EditorCipher.h"
#include "files/KeyOffsetCheck.h"
#include "ops/KeyHistory.h"
#include "ops/LedgerMessages.h"
#include "ops/PadReservation.h"

namespace qm {

namespace {

TextOutcome Finished(TextResult result)
{
    TextOutcome outcome;
    outcome.result = result;
    return outcome;
}

} // namespace

TextOutcome EncryptText(std::string_view plain, Settings& settings, const std::string& settingsPath,
                        TextCryptUi& ui, std::string& cipherText)
{
    KeyRecord& key = settings.keys[0];
    const auto length = static_cast<std::int64_t>(plain.size());
    // Another program may have spent pad of this key: checked now for an early answer, and again
    // under the lock once the password is in.
    RaiseKeyPositions(settings, settingsPath);
    MeasureKey(key);
    RaiseFromRecord(key);
    if (KeyIsShort(length, key)) {
        ui.reportShortage(length, key);
        return Finished(TextResult::Failed);
    }
    const PasswordScope hold(ui);
    const std::optional<std::string_view> password = ui.askPassword(true);
    if (!password)
        return Finished(TextResult::Cancelled);
    const ReserveResult reservation = ReserveKeyPad(settings, settingsPath, length, BufferPadReservation(length));
    if (reservation.status == ReserveStatus::KeyShort) {
        ui.reportShortage(length, key);
        return Finished(TextResult::Failed);
    }
    if (reservation.status != ReserveStatus::Reserved) {
        ui.reportLedgerFailure(reservation);
        return Finished(TextResult::Failed);
    }
    const std::uint64_t start = key.consumed;
    TextOutcome outcome;
    const bool encrypted = EncryptTextBytes(plain, *password, settings.ConsumeKey, key, cipherText, &outcome.fault);
    // The reservation is on the disk already; this records where the key really ended.
    if (!SettleKeyPosition(settings, settingsPath, start))
        ui.reportSettingsNotSaved(settingsPath);
    outcome.result = encrypted ? TextResult::Done : TextResult::Failed;
    return outcome;
}

TextOutcome DecryptText(std::span<const std::uint8_t> cipher, Settings& settings, TextCryptUi& ui,
                        std::string& plain)
{
    KeyRecord& key = settings.keys[0];
    if (cipher.size() < static_cast<std::size_t>(kEditorCipherHeaderSize))
        return Finished(TextResult::Failed);
    const PasswordScope hold(ui);
    const std::optional<std::string_view> password = ui.askPassword(false);
    if (!password)
        return Finished(TextResult::Cancelled);
    const auto length = static_cast<std::int64_t>(cipher.size()) - kEditorCipherHeaderSize;
    TextOutcome outcome;
    // A message that does not lie inside the key means another password or key (or a sender who
    // went on at the key's start): decrypting would give garbage and, with consumption on, erase
    // unused pad. Run anyway, it erases nothing.
    outcome.doubtful = !HeaderWithinKey(*password, cipher.data(), key, length);
    if (outcome.doubtful && !ui.decryptDespiteDoubt())
        return Finished(TextResult::Cancelled);
    MeasureKey(key);
    const DecryptionRecord record =
        RecordDecryption(key, HeaderKeyOffset(*password, cipher.data()), static_cast<std::uint64_t>(length),
                         static_cast<std::uint64_t>(BufferPadReservation(length)));
    if (record.status != ReserveStatus::Reserved) {
        ui.reportLedgerFailure({record.status, record.failedPath, 0});
        return Finished(TextResult::Failed);
    }
    outcome.reused = RangesText(record.reused);
    const int consume = outcome.doubtful ? 0 : settings.ConsumeKey;
    outcome.result = DecryptCipherBytes(cipher, *password, consume, key, plain) ? TextResult::Done : TextResult::Failed;
    return outcome;
}

} // namespace qm
