#include "ops/TextCrypt.h"

#include "armor/Ascii6Text.h"
#include "engine/Encrypt.h"
#include "files/BatchSteps.h"
#include "files/EditorCipher.h"
#include "files/KeyOffsetCheck.h"
#include "ops/KeyMeasure.h"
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

TextOutcome EncryptTextRun(std::int64_t plainLength, bool authenticate, const TextKeyAccess& access, TextCryptUi& ui,
                           const TextEngineRun& run)
{
    Settings& settings = access.settings;
    KeyRecord& key = access.settings.keys[0];
    // The authenticated form needs the 32 pad bytes of its tag's key after the text.
    const std::int64_t length = plainLength + (authenticate ? kAuthKeyPadSize : 0);
    // Another program may have spent pad of this key: checked now for an early answer, and again
    // under the lock once the password is in.
    RaiseKeyPositions(settings, access.settingsPath);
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
    const ReserveResult reservation = access.ledger.reservePad(key, length, BufferPadReservation(length));
    if (reservation.status == ReserveStatus::KeyShort) {
        ui.reportShortage(length, key);
        return Finished(TextResult::Failed);
    }
    if (reservation.status != ReserveStatus::Reserved) {
        ui.reportLedgerRefusal(ReserveFailureMessage(reservation));
        return Finished(TextResult::Failed);
    }
    TextOutcome outcome;
    outcome.authenticated = authenticate;
    const PadRange reserved = reservation.reserved;
    const bool encrypted = run(*password, GeneratorParameters(settings), settings.ConsumeKey != 0, key, outcome);
    // The reservation is on the disk already; this records where the key really ended, and by
    // which cipher data the message is told from another one on its range.
    if (const std::optional<std::string> unsaved = access.ledger.settleKeyPosition(key))
        ui.reportSettingsNotSaved(*unsaved);
    if (encrypted && outcome.cipherDigest)
        RecordOwnDigest(key, reserved, *outcome.cipherDigest);
    outcome.result = encrypted ? TextResult::Done : TextResult::Failed;
    return outcome;
}

TextOutcome EncryptText(std::string_view plain, const TextKeyAccess& access, TextCryptUi& ui, std::string& cipherText,
                        bool authenticate)
{
    return EncryptTextRun(
        static_cast<std::int64_t>(plain.size()), authenticate, access, ui,
        [&](std::string_view password, RandomParameters generator, bool consume, KeyRecord& key, TextOutcome& outcome) {
            bool encrypted = false;
            if (!authenticate) {
                encrypted = EncryptTextBytes(plain, password, generator, consume, key, cipherText, &outcome.fault);
            } else {
                AuthFailure failure;
                encrypted =
                    EncryptTextBytesAuthenticated(plain, password, generator, consume, key, cipherText, &failure);
                outcome.fault = failure.pad;
            }
            const std::vector<std::uint8_t> cipher = Ascii6DecodeText(cipherText);
            if (const std::uint8_t* header = encrypted ? KeyHeaderOf(cipher) : nullptr)
                outcome.cipherDigest = CipherDigest(header + kEditorCipherHeaderSize, plain.size());
            return encrypted;
        });
}

TextOutcome DecryptTextRun(std::span<const std::uint8_t> start, std::int64_t cipherLength,
                           std::optional<std::uint64_t> digest, const TextKeyAccess& access, TextCryptUi& ui,
                           const TextEngineRun& run)
{
    const Settings& settings = access.settings;
    KeyRecord& key = access.settings.keys[0];
    if (cipherLength < kEditorCipherHeaderSize || start.size() < static_cast<std::size_t>(kEditorCipherHeaderSize))
        return Finished(TextResult::Failed);
    const PasswordScope hold(ui);
    const std::optional<std::string_view> password = ui.askPassword(false);
    if (!password)
        return Finished(TextResult::Cancelled);
    // Either form: the authenticated one carries its header behind marker and version, and its
    // tag's key after the data.
    const std::uint8_t* header = KeyHeaderOf(start);
    if (!header)
        return Finished(TextResult::Failed);
    const RandomParameters generator = GeneratorParameters(settings);
    const bool authenticated = header != start.data();
    const std::int64_t length = cipherLength - (authenticated ? kAuthOverhead : kEditorCipherHeaderSize);
    TextOutcome outcome;
    // A message that does not lie inside the key means another password or key (or a sender who
    // went on at the key's start): decrypting would give garbage and, with consumption on, erase
    // unused pad. Run anyway, it erases nothing.
    outcome.doubtful = !HeaderWithinKey(*password, generator, header, key, length);
    if (outcome.doubtful && !ui.decryptDespiteDoubt())
        return Finished(TextResult::Cancelled);
    MeasureKey(key);
    const std::int64_t readLength =
        authenticated ? AuthenticatedBufferPadReservation(length) : BufferPadReservation(length);
    const DecryptionSpan span{HeaderKeyOffset(*password, generator, header),
                              static_cast<std::uint64_t>(std::max<std::int64_t>(length, 0)),
                              static_cast<std::uint64_t>(std::max<std::int64_t>(readLength, 0)),
                              !outcome.doubtful && settings.ConsumeKey != 0, digest};
    const DecryptionRecord record = access.ledger.recordDecryption(key, span);
    if (record.status != ReserveStatus::Reserved) {
        ui.reportLedgerRefusal(ReserveFailureMessage({record.status, record.failedPath, 0, record.erased}));
        return Finished(TextResult::Failed);
    }
    outcome.reused = RangesText(record.reused);
    outcome.cutToKey = record.cutToKey;
    const bool consume = !outcome.doubtful && settings.ConsumeKey != 0;
    outcome.result = run(*password, generator, consume, key, outcome) ? TextResult::Done : TextResult::Failed;
    return outcome;
}

TextOutcome DecryptText(std::span<const std::uint8_t> cipher, const TextKeyAccess& access, TextCryptUi& ui,
                        std::string& plain)
{
    // The digest of the cipher data, for telling one's own message read back from another one.
    std::optional<std::uint64_t> digest;
    if (const std::uint8_t* header = KeyHeaderOf(cipher)) {
        const auto dataOffset = static_cast<std::size_t>(header - cipher.data()) + kEditorCipherHeaderSize;
        const std::size_t dataLength =
            cipher.size() - (header != cipher.data() ? kAuthOverhead : kEditorCipherHeaderSize);
        if (dataOffset + dataLength <= cipher.size())
            digest = CipherDigest(cipher.data() + dataOffset, dataLength);
    }
    return DecryptTextRun(
        cipher, static_cast<std::int64_t>(cipher.size()), digest, access, ui,
        [&](std::string_view password, RandomParameters generator, bool consume, KeyRecord& key, TextOutcome& outcome) {
            AuthFailure failure;
            const bool ok = DecryptCipherBytesEitherForm(cipher, password, generator, consume, key, plain, &failure,
                                                         &outcome.authenticated);
            outcome.auth = failure.error;
            return ok;
        });
}

} // namespace qm
