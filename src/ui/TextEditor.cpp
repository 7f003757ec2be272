#include "ui/TextEditor.h"

#include "ui/FieldWipe.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace qm {

namespace {

bool IsEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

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
    // Tab leaves the editor as in any dialog; Ctrl+Tab types a tab character.
    setTabChangesFocus(true);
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

std::int64_t TextEditor::byteLength() const
{
    // Every character counts one byte, every line break two (CR LF); the document counts its
    // line breaks and a closing one as characters too.
    const QTextDocument* doc = document();
    return doc->characterCount() - 1 + (doc->blockCount() - 1);
}

bool TextEditor::holdsUnkeptText() const
{
    return !isEmpty() && document()->isModified();
}

void TextEditor::markKept()
{
    document()->setModified(false);
    m_cipherUnsent = false;
}

void TextEditor::markCipherUnsent()
{
    m_cipherUnsent = !isEmpty();
}

bool TextEditor::textBytes(std::string& bytes, QString* bad, TextEncoding encoding) const
{
    QString text = rawText();
    const bool converted = EditorTextToBytes(text, bytes, bad, encoding);
    WipeString(text);
    return converted;
}

void TextEditor::setTextBytes(std::string_view bytes, TextEncoding encoding)
{
    QString text = EditorTextFromBytes(bytes, encoding);
    replaceAll(text);
    WipeString(text);
    markKept();
    ++m_replacements;
}

void TextEditor::clearText()
{
    replaceAll(QString());
    m_cipherUnsent = false;
}

void TextEditor::discardText()
{
    clearText();
    forgetHistory();
}

void TextEditor::forgetHistory()
{
    document()->clearUndoRedoStacks();
}

void TextEditor::replaceAll(const QString& text)
{
    // One edit block: "Rückgängig" brings back the whole previous text in one step.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    if (!text.isEmpty())
        cursor.insertText(text);
    cursor.endEditBlock();
    moveCursor(QTextCursor::Start);
    ensureCursorVisible();
}

bool TextEditor::fits(std::int64_t added) const
{
    return byteLength() - EditorByteLength(textCursor().selectedText()) + added <= kEditorTextLimit;
}

void TextEditor::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Tab && modifiers == Qt::ControlModifier) {
        if (fits(1))
            insertPlainText(QStringLiteral("\t"));
        else
            emit capacityExceeded();
        return;
    }
    // Alt with a letter that no menu or button takes types nothing (AltGr, which arrives as
    // Ctrl+Alt on some systems, still types its character).
    if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && !event->text().isEmpty()) {
        event->ignore();
        return;
    }
    const bool enter = IsEnter(event);
    const bool typing = enter || (!event->text().isEmpty() && event->text().at(0).isPrint());
    if (typing && !fits(enter ? 2 : EditorByteLength(event->text()))) {
        emit capacityExceeded();
        return;
    }
    if (enter && (modifiers & Qt::ShiftModifier)) {
        // Shift+Enter would put a line separator inside the line; it starts a new line as
        // Enter does, so that it becomes CR LF like every other line end.
        QKeyEvent plain(event->type(), event->key(), modifiers & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool TextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

QMimeData* TextEditor::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    if (cursor.selectionStart() == 0 && cursor.selectionEnd() >= document()->characterCount() - 1)
        m_cipherUnsent = false;
    return QPlainTextEdit::createMimeDataFromSelection();
}

void TextEditor::insertFromMimeData(const QMimeData* source)
{
    QString text = source->text();
    // Line and paragraph separators become line ends, as the text will store them.
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    if (!fits(EditorByteLength(text))) {
        emit capacityExceeded();
        return;
    }
    QMimeData plain;
    plain.setText(text);
    QPlainTextEdit::insertFromMimeData(&plain);
}

} // namespace qm
