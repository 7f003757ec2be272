#pragma once
// Encrypts the editor's whole text in place with the current key, as ASCII-6-bit text that can
// travel in a message, and decrypts such text back.

#include <cstdint>

namespace qm {

class CommandHost;
class TextEditor;

class EditorCryptCommands {
public:
    EditorCryptCommands(TextEditor& editor, CommandHost& host) : m_editor(editor), m_host(host) {}

    void encryptText();
    void decryptText();

private:
    // Refreshes the key box and returns the focus to the editor, as every run ends.
    void finish();
    // Reserves the pad for a text of length bytes under the key position lock; false after
    // telling the user why nothing may be encrypted.
    bool reservePad(std::int64_t length);
    // Writes the advanced key position at once so that a crash cannot lose it.
    void saveKeyPosition();

    TextEditor& m_editor;
    CommandHost& m_host;
};

} // namespace qm
