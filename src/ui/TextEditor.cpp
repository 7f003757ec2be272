#include "ui/TextEditor.h"

#include "ui/EditorText.h"
#include "ui/FieldWipe.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTextDocument>

namespace qm {

QFont FixedPitchFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(font).fixedPitch())
        return font;
    font = QFont(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

TextEditor::TextEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);
    // Drops pass on to the main window, which works on dropped files; a dropped file must not
    // turn into its name as text.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    setFont(FixedPitchFont());
}

QString TextEditor::rawText() const
{
    return document()->toRawText();
}

bool TextEditor::isEmpty() const
{
    return document()->isEmpty();
}

bool TextEditor::canUndo() const
{
    return document()->isUndoAvailable();
}

bool TextEditor::hasSelection() const
{
    return textCursor().hasSelection();
}

bool TextEditor::textBytes(std::string& bytes, QString* bad) const
{
    QString text = rawText();
    const bool converted = EditorTextToBytes(text, bytes, bad);
    WipeString(text);
    return converted;
}

void TextEditor::setTextBytes(std::string_view bytes)
{
    // setPlainText starts a fresh undo history.
    QString text = EditorTextFromBytes(bytes);
    setPlainText(text);
    WipeString(text);
    ensureCursorVisible();
}

} // namespace qm
