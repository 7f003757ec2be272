#pragma once
// Encrypts the editor's whole text in place with the current key, as ASCII-6-bit text that can
// travel in a message, and decrypts such text back.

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
    // Writes the advanced key position at once so that a crash cannot lose it.
    void saveKeyPosition();

    TextEditor& m_editor;
    CommandHost& m_host;
};

} // namespace qm
