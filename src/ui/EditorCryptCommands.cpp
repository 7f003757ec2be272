#include "ui/EditorCryptCommands.h"

#include "app/KeyHistory.h"
#include "app/KeyReservation.h"
#include "app/Settings.h"
#include "files/PadReservation.h"
#include "files/PadFaultText.h"
#include "platform/SecureWipe.h"
#include "ui/CommandHost.h"
#include "files/EditorCipher.h"
#include "ui/EditorText.h"
#include "ui/KeyReservationText.h"
#include "ui/SecretBuffer.h"
#include "ui/TextEditor.h"

namespace qm {

void EditorCryptCommands::encryptText()
{
    if (m_editor.isEmpty()) {
        finish();
        return;
    }
    std::string plain;
    const WipeOnExit wipePlain(plain);
    QString bad;
    if (!m_editor.textBytes(plain, &bad)) {
        m_host.beep();
        m_host.message(Text(Str::TextNotRepresentable, bad), Text(Str::ErrorCaption), MessageIcon::Warning);
        m_host.setStatus(Str::OperationFailed);
        return;
    }
    // Refused before the password is asked for: a cipher text that the editor cannot hold whole
    // could never be decrypted.
    if (EditorCipherTextLength(static_cast<std::int64_t>(plain.size())) > kEditorTextLimit) {
        m_host.beep();
        m_host.message(Text(Str::EditorCipherTooLong), Text(Str::ErrorCaption), MessageIcon::Warning);
        return;
    }
    Settings& settings = m_host.settings();
    KeyRecord& key = settings.keys[0];
    // Another program may have spent pad of this key: checked now for an early answer, and again
    // under the lock once the password is in.
    const auto length = static_cast<std::int64_t>(plain.size());
    RaiseKeyPositions(settings, m_host.settingsPath());
    RaiseFromRecord(key);
    if (ReportKeyShortage(length, key, m_host))
        return;

    SecretBuffer password;
    if (!m_host.askPassword(password)) {
        m_host.beep();
        return;
    }
    if (!reservePad(length)) {
        finish();
        return;
    }
    const std::uint32_t consumedBefore = key.consumed;
    std::string cipherText;
    PadFault fault;
    const bool encrypted = EncryptTextBytes(plain, password.view(), settings.ConsumeKey, key, cipherText, &fault);
    password.wipe();
    if (key.consumed != consumedBefore)
        saveKeyPosition();
    // The cipher text is shown only now: its pad position was on the disk before it was made.
    if (encrypted) {
        m_editor.setTextBytes(cipherText);
        // Once encrypted, the plaintext must not come back through "Rückgängig" (nor stay in
        // the undo history's memory); decryption, by contrast, stays undoable.
        m_editor.forgetHistory();
        m_host.setStatus(Str::Ready);
    } else {
        m_host.beep();
        m_host.setStatus(Str::OperationFailed);
        if (fault) {
            const PadFaultMessage refusal = DescribePadFault(fault);
            m_host.message(Text(static_cast<Str>(refusal.id), QString::fromStdString(refusal.argument)),
                           Text(Str::ErrorCaption), MessageIcon::Error);
        }
    }
    finish();
}

bool EditorCryptCommands::reservePad(std::int64_t length)
{
    const ReserveResult result =
        ReserveKeyPad(m_host.settings(), m_host.settingsPath(), length, BufferPadReservation(length));
    if (result.status == ReserveStatus::Reserved)
        return true;
    if (result.status == ReserveStatus::KeyShort) {
        ReportKeyShortage(length, m_host.settings().keys[0], m_host);
        return false;
    }
    m_host.beep();
    m_host.message(KeyReservationFailureText(result), Text(Str::ErrorCaption), MessageIcon::Error);
    m_host.setStatus(Str::OperationFailed);
    return false;
}

void EditorCryptCommands::decryptText()
{
    if (m_editor.isEmpty()) {
        finish();
        return;
    }
    SecretBuffer password;
    if (!m_host.askPassword(password)) {
        m_host.beep();
        return;
    }
    // Characters outside the alphabet are skipped by the decoder, so the text's UTF-8 form
    // serves as well as its code-page bytes and needs no refusal.
    const std::string text = m_editor.rawText().toStdString();
    Settings& settings = m_host.settings();
    // A header beyond the key's end means another password or key: decrypting would only give
    // garbage and, with consumption on, erase unused pad. Run anyway, it erases nothing.
    const bool doubtful = !TextHeaderWithinKey(text, password.view(), settings.keys[0]);
    if (doubtful) {
        m_host.beep();
        if (!m_host.askYesNo(Text(Str::ImplausibleTextKeyOffset), Text(Str::AttentionCaption), MessageIcon::Warning)) {
            finish();
            return;
        }
    }
    std::string plain;
    const WipeOnExit wipePlain(plain);
    const int consume = doubtful ? 0 : settings.ConsumeKey;
    if (DecryptTextBytes(text, password.view(), consume, settings.keys[0], plain)) {
        m_editor.setTextBytes(plain);
        m_host.setStatus(Str::Ready);
    } else {
        m_host.beep();
        m_host.setStatus(Str::OperationFailed);
    }
    password.wipe();
    finish();
}

void EditorCryptCommands::finish()
{
    m_host.refreshKeyBox();
    m_editor.setFocus();
}

void EditorCryptCommands::saveKeyPosition()
{
    if (SaveSettingsNow(m_host.settings(), m_host.settingsPath()))
        return;
    m_host.beep();
    m_host.message(Text(Str::SettingsNotSaved, QString::fromStdString(m_host.settingsPath())),
                   Text(Str::AttentionCaption), MessageIcon::Warning);
}

} // namespace qm
