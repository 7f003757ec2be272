#pragma once
// The editing commands and the loading and saving of text files.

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
    // Empties the editor as a change that cannot be undone.
    void clear();
    void loadTextFile();
    void saveTextFile();

private:
    TextEditor& m_editor;
    CommandHost& m_host;
};

} // namespace qm
