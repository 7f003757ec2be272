#pragma once
// The main window's editor: plain text in a fixed-pitch font, read and written as the bytes of
// the code page with CR LF line ends. It holds at most kEditorTextLimit bytes of text, so that a
// saved text always loads back whole.

#include "ui/EditorText.h"

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace qm {

class TextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextEditor(QWidget* parent);

    // The text with the document's own line separators, nothing converted.
    QString rawText() const;
    bool isEmpty() const;
    bool canUndo() const;
    bool hasSelection() const;
    // Bytes the text takes with CR LF line ends, as the capacity counts them.
    std::int64_t byteLength() const;
    // True when the text was typed or changed since it was last replaced as a whole or marked
    // as kept; an empty editor holds nothing to lose.
    bool holdsUnkeptText() const;
    // The text as it stands is kept (saved to a file).
    void markKept();
    // The text is a cipher text just made: its pad is spent, so it is lost for good unless it
    // is saved or copied. Cleared when the whole text reaches the clipboard, when the text is
    // saved, and when it is replaced or discarded as a whole.
    void markCipherUnsent();
    bool holdsUnsentCipher() const { return m_cipherUnsent; }
    // Counts the replacements of the whole text (setTextBytes), so that a caller can tell
    // whether a command replaced it.
    quint64 replacementCount() const { return m_replacements; }

    // The text's bytes; false (bad receives the character) when the code page lacks a character.
    bool textBytes(std::string& bytes, QString* bad = nullptr, TextEncoding encoding = TextEncoding::Windows1252) const;
    // Replaces the whole text with bytes (up to a zero byte) as one step that "Rückgängig"
    // takes back; the new text counts as kept.
    void setTextBytes(std::string_view bytes, TextEncoding encoding = TextEncoding::Windows1252);
    // Empties the editor as one step that can be undone.
    void clearText();
    // Empties the editor for good: no undo step brings any earlier text back ("Löschen").
    void discardText();
    // Drops every undo and redo step, so that no earlier text can be brought back.
    void forgetHistory();

signals:
    // Typing or pasting was refused because the text would exceed the editor's capacity.
    void capacityExceeded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    // Every copy, cut and drag passes here: a copy of the whole text keeps a cipher text.
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void replaceAll(const QString& text);
    // True when replacing the selection with added bytes keeps the text within its capacity.
    bool fits(std::int64_t added) const;

    mutable bool m_cipherUnsent = false;
    quint64 m_replacements = 0;
};

// The platform's fixed-pitch font, or a monospaced font installed with the program's setup.
QFont FixedPitchFont();

} // namespace qm
