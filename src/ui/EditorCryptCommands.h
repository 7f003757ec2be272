#pragma once
// Encrypts the editor's whole text in place with the current key, as ASCII-6-bit text that can
// travel in a message, and decrypts such text back. The flow itself is the operations layer's
// (ops/TextCrypt); this is its window side.

#include "ops/TextCrypt.h"
#include "ui/SecretBuffer.h"

namespace qm {

class CommandHost;
class TextEditor;

class EditorCryptCommands : private TextCryptUi {
public:
    EditorCryptCommands(TextEditor& editor, CommandHost& host) : m_editor(editor), m_host(host) {}

    void encryptText();
    void decryptText();

private:
    // Refreshes the key box and returns the focus to the editor, as every run ends.
    void finish();
    void failed();

    // TextCryptUi
    std::optional<std::string_view> askPassword(bool twice) override;
    void discardPassword() override;
    void reportShortage(std::int64_t needed, const KeyRecord& key) override;
    void reportLedgerRefusal(const PadFaultMessage& message) override;
    void reportSettingsNotSaved(const std::string& settingsPath) override;
    bool decryptDespiteDoubt() override;

    TextEditor& m_editor;
    CommandHost& m_host;
    SecretBuffer m_password;
    bool m_reported = false; // the person was told why the run failed
    bool m_declined = false; // the person chose not to decrypt a doubtful text
};

} // namespace qm
