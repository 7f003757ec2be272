#include "ops/TextCrypt.h"

#include "armor/Ascii6Text.h"
#include "engine/Encrypt.h"
#include "files/BatchSteps.h"
#include "files/EditorCipher.h"
#include "files/KeyOffsetCheck.h"
#include "ops/KeyHistory.h"
#include "ops/KeySession.h"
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

TextOutcome EncryptText(std::string_view plain, KeySession& session, TextCryptUi& ui, std::string& cipherText,
                        bool authenticate)
{
    Settings& settings = session.settings();
    KeyRecord& key = session.currentKey();
    // The authenticated form needs the 32 pad bytes of its tag's key after the text.
    const auto length = static_cast<std::int64_t>(plain.size()) + (authenticate ? kAuthKeyPadSize : 0);
    // Another program may have spent pad of this key: checked now for an early answer, and again
    // under the lock once the password is in.
    RaiseKeyPositions(settings, session.settingsPath());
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
    const ReserveResult reservation = session.reservePad(key, length, BufferPadReservation(length));
    if (reservation.status == ReserveStatus::KeyShort) {
        ui.reportShortage(length, key);
        return Finished(TextResult::Failed);
    }
    if (reservation.status != ReserveStatus::Reserved) {
        ui.reportLedgerRefusal(ReserveFailureMessage(reservation));
        return Finished(TextResult::Failed);
    }
    TextOutcome outcome;
    bool encrypted = false;
    const PadRange reserved = reservation.reserved;
    if (authenticate) {
        AuthFailure failure;
        encrypted =
            EncryptTextBytesAuthenticated(plain, *password, settings.ConsumeKey != 0, key, cipherText, &failure);
        outcome.fault = failure.pad;
        outcome.authenticated = true;
    } else {
        encrypted = EncryptTextBytes(plain, *password, settings.ConsumeKey != 0, key, cipherText, &outcome.fault);
    }
    // The reservation is on the disk already; this records where the key really ended, and by
    // which cipher data the message is told from another one on its range.
    if (const std::optional<std::string> unsaved = session.settleKeyPosition(key))
        ui.reportSettingsNotSaved(*unsaved);
    if (encrypted) {
        const std::vector<std::uint8_t> cipher = Ascii6DecodeText(cipherText);
        if (const std::uint8_t* header = KeyHeaderOf(cipher))
            RecordOwnDigest(key, reserved, CipherDigest(header + kEditorCipherHeaderSize, plain.size()));
    }
    outcome.result = encrypted ? TextResult::Done : TextResult::Failed;
    return outcome;
}

TextOutcome DecryptText(std::span<const std::uint8_t> cipher, KeySession& session, TextCryptUi& ui, std::string& plain)
{
    const Settings& settings = session.settings();
    KeyRecord& key = session.currentKey();
    if (cipher.size() < static_cast<std::size_t>(kEditorCipherHeaderSize))
        return Finished(TextResult::Failed);
    const PasswordScope hold(ui);
    const std::optional<std::string_view> password = ui.askPassword(false);
    if (!password)
        return Finished(TextResult::Cancelled);
    // Either form: the authenticated one carries its header behind marker and version, and its
    // tag's key after the data.
    const std::uint8_t* header = KeyHeaderOf(cipher);
    if (!header)
        return Finished(TextResult::Failed);
    const bool authenticated = header != cipher.data();
    const auto length =
        static_cast<std::int64_t>(cipher.size()) - (authenticated ? kAuthOverhead : kEditorCipherHeaderSize);
    TextOutcome outcome;
    // A message that does not lie inside the key means another password or key (or a sender who
    // went on at the key's start): decrypting would give garbage and, with consumption on, erase
    // unused pad. Run anyway, it erases nothing.
    outcome.doubtful = !HeaderWithinKey(*password, header, key, length);
    if (outcome.doubtful && !ui.decryptDespiteDoubt())
        return Finished(TextResult::Cancelled);
    MeasureKey(key);
    const std::int64_t readLength =
        authenticated ? AuthenticatedBufferPadReservation(length) : BufferPadReservation(length);
    const auto dataLength = static_cast<std::uint64_t>(std::max<std::int64_t>(length, 0));
    const std::size_t dataOffset = static_cast<std::size_t>(header - cipher.data()) + kEditorCipherHeaderSize;
    const DecryptionSpan span{HeaderKeyOffset(*password, header), dataLength,
                              static_cast<std::uint64_t>(std::max<std::int64_t>(readLength, 0)),
                              !outcome.doubtful && settings.ConsumeKey != 0,
                              dataOffset + dataLength <= cipher.size()
                                  ? std::optional(CipherDigest(cipher.data() + dataOffset, dataLength))
                                  : std::nullopt};
    const DecryptionRecord record = session.recordDecryption(key, span);
    if (record.status != ReserveStatus::Reserved) {
        ui.reportLedgerRefusal(ReserveFailureMessage({record.status, record.failedPath, 0, record.erased}));
        return Finished(TextResult::Failed);
    }
    outcome.reused = RangesText(record.reused);
    const bool consume = !outcome.doubtful && settings.ConsumeKey != 0;
    AuthFailure failure;
    outcome.result =
        DecryptCipherBytesEitherForm(cipher, *password, consume, key, plain, &failure, &outcome.authenticated)
            ? TextResult::Done
            : TextResult::Failed;
    outcome.auth = failure.error;
    return outcome;
}

} // namespace qm
