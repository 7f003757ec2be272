#include "ui/EditorCryptCommands.h"

#include "app/Settings.h"
#include "armor/Ascii6Text.h"
#include "files/EditorCipher.h"
#include "files/PadFaultText.h"
#include "ops/KeySession.h"
#include "platform/SecureWipe.h"
#include "ui/CommandHost.h"
#include "ui/EditorText.h"
#include "ui/TextEditor.h"

namespace qm {

namespace {

QString TextOf(const PadFaultMessage& message)
{
    return Text(message.id, QString::fromStdString(message.argument));
}

} // namespace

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
    const bool authenticate = m_host.settings().Authenticate != 0;
    const auto plainLength = static_cast<std::int64_t>(plain.size());
    if ((authenticate ? EditorCipherTextLengthAuthenticated(plainLength) : EditorCipherTextLength(plainLength)) >
        kEditorTextLimit) {
        m_host.beep();
        m_host.message(Text(Str::EditorCipherTooLong), Text(Str::ErrorCaption), MessageIcon::Warning);
        return;
    }
    std::string cipherText;
    const TextOutcome outcome = m_host.session().encryptText(plain, *this, cipherText, authenticate);
    // The cipher text is shown only now: its pad position was on the disk before it was made.
    if (outcome.result == TextResult::Done) {
        m_editor.setTextBytes(cipherText);
        // Once encrypted, the plaintext must not come back through "Rückgängig" (nor stay in
        // the undo history's memory); decryption, by contrast, stays undoable.
        m_editor.forgetHistory();
        m_host.setStatus(Str::Ready);
    } else if (outcome.result == TextResult::Failed) {
        if (outcome.fault) {
            failed();
            m_host.message(TextOf(DescribePadFault(outcome.fault)), Text(Str::ErrorCaption), MessageIcon::Error);
        } else if (!m_reported) {
            failed();
        }
    } else {
        // A cancelled password dialog leaves everything as it was.
        m_host.beep();
        m_reported = false;
        return;
    }
    m_reported = false;
    finish();
}

void EditorCryptCommands::decryptText()
{
    if (m_editor.isEmpty()) {
        finish();
        return;
    }
    // Characters outside the alphabet are skipped by the decoder, so the text's UTF-8 form
    // serves as well as its code-page bytes and needs no refusal.
    const std::vector<std::uint8_t> cipher = Ascii6DecodeText(m_editor.rawText().toStdString());
    std::string plain;
    const WipeOnExit wipePlain(plain);
    TextOutcome outcome;
    if (cipher.size() < static_cast<std::size_t>(kEditorCipherHeaderSize)) {
        // Too short to hold a message: the password is still asked, as for any text.
        if (askPassword(false))
            outcome.result = TextResult::Failed;
        else
            outcome.result = TextResult::Cancelled;
        discardPassword();
    } else {
        outcome = m_host.session().decryptText(cipher, *this, plain);
    }
    if (outcome.result == TextResult::Cancelled && !m_declined) {
        m_host.beep();
        return;
    }
    if (outcome.auth == AuthError::TagMismatch || outcome.auth == AuthError::UnknownVersion) {
        failed();
        m_host.message(Text(Str::AuthMismatchText), Text(Str::ErrorCaption), MessageIcon::Error);
        m_reported = true;
    }
    if (outcome.result == TextResult::Done) {
        m_editor.setTextBytes(plain);
        if (outcome.authenticated)
            m_host.setStatus(Str::AuthVerifiedText);
        else
            m_host.setStatus(Str::Ready);
        // Shown after the text, so the person sees what was read when told it was exposed.
        if (!outcome.reused.empty()) {
            m_host.beep();
            m_host.message(Text(Str::PadReused, QString::fromStdString(outcome.reused)), Text(Str::WarningCaption),
                           MessageIcon::Warning);
        }
        if (outcome.cutToKey > 0)
            m_host.message(Text(Str::DecryptionCutToKey, QString::number(outcome.cutToKey)), Text(Str::WarningCaption),
                           MessageIcon::Warning);
    } else if (outcome.result == TextResult::Failed && !m_reported) {
        failed();
    }
    m_reported = false;
    m_declined = false;
    finish();
}

void EditorCryptCommands::finish()
{
    m_host.refreshKeyBox();
    m_editor.setFocus();
}

void EditorCryptCommands::failed()
{
    m_host.beep();
    m_host.setStatus(Str::OperationFailed);
}

std::optional<std::string_view> EditorCryptCommands::askPassword(bool)
{
    if (!m_host.askPassword(m_password))
        return std::nullopt;
    return m_password.view();
}

void EditorCryptCommands::discardPassword()
{
    m_password.wipe();
}

void EditorCryptCommands::reportShortage(std::int64_t needed, const KeyRecord& key)
{
    KeySession::reportShortage(needed, key, m_host);
    m_reported = true;
}

void EditorCryptCommands::reportLedgerRefusal(const PadFaultMessage& message)
{
    failed();
    m_host.message(TextOf(message), Text(Str::ErrorCaption), MessageIcon::Error);
    m_reported = true;
}

void EditorCryptCommands::reportSettingsNotSaved(const std::string&)
{
    m_host.reportSettingsNotSaved();
}

bool EditorCryptCommands::decryptDespiteDoubt()
{
    m_host.beep();
    const bool yes =
        m_host.askYesNo(Text(Str::ImplausibleTextKeyOffset), Text(Str::AttentionCaption), MessageIcon::Warning);
    m_declined = !yes;
    return yes;
}

} // namespace qm
