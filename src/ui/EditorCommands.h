#pragma once
// The editing commands and the loading and saving of text files.

#include "ui/EditorText.h"

namespace qm {

class CommandHost;
class TextEditor;

class EditorCommands {
public:
    EditorCommands(TextEditor& editor, CommandHost& host) : m_editor(editor), m_host(host) {}

    void undo();
    void cut();
    // Copies the whole text, whatever was selected, and leaves it selected.
    void copyAll();
    void paste();
    void selectAll();
    // Empties the editor as one step that "Rückgängig" takes back.
    void clear();
    void loadTextFile();
    void saveTextFile();

private:
    TextEditor& m_editor;
    CommandHost& m_host;
    // The encoding of the last file opened; "Speichern unter" writes the text in it again.
    TextEncoding m_encoding = TextEncoding::Windows1252;
};

} // namespace qm
