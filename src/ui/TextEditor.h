#pragma once
// The main window's editor: plain text in a fixed-pitch font, read and written as the bytes of
// the code page with CR LF line ends.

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

    // The text's bytes; false (bad receives the character) when the code page lacks a character.
    bool textBytes(std::string& bytes, QString* bad = nullptr) const;
    // Replaces the whole text with bytes (up to a zero byte), as a change that cannot be undone.
    void setTextBytes(std::string_view bytes);
};

// The platform's fixed-pitch font, or a monospaced font installed with the program's setup.
QFont FixedPitchFont();

} // namespace qm
