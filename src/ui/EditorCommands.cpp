#include "ui/EditorCommands.h"

#include "ops/KeySession.h"
#include "platform/FileIdentity.h"
#include "ui/CommandHost.h"
#include "ui/EditorText.h"
#include "ui/MainDialog.h"
#include "ui/TextEditor.h"
#include "ui/TextFile.h"

#include <QApplication>
#include <QFile>

namespace qm {

namespace {

// The filter of both text file dialogs.
QString TextFilter()
{
    return FileDialogFilter(QStringLiteral("Text Dateien (*.txt)|*.txt|"));
}

// Shows the busy cursor for as long as it lives.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

std::string LocalPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

void EditorCommands::undo()
{
    m_editor.undo();
}

void EditorCommands::cut()
{
    m_editor.cut();
}

void EditorCommands::copyAll()
{
    m_editor.selectAll();
    m_editor.copy();
    m_editor.setFocus();
}

void EditorCommands::paste()
{
    m_editor.paste();
    m_editor.setFocus();
}

void EditorCommands::selectAll()
{
    m_editor.selectAll();
    m_editor.setFocus();
}

void EditorCommands::clear()
{
    // "Löschen" is how plaintext is thrown away: no "Rückgängig" may bring it back.
    m_editor.discardText();
    m_editor.setFocus();
}

void EditorCommands::loadTextFile()
{
    const QString path = m_host.chooseFileToOpen(Text(Str::LoadTextTitle), TextFilter(), QStringLiteral("*.txt"));
    if (path.isEmpty())
        return;

    std::int64_t size = 0;
    std::optional<std::string> bytes;
    {
        BusyCursor busy;
        bytes = ReadTextFile(LocalPath(path), size, kEditorTextLimit);
    }
    if (!bytes) {
        m_host.beep();
        m_host.message(Text(Str::LoadFailed), Text(Str::ErrorCaption), MessageIcon::Error);
        m_host.setStatus(Str::OperationFailed);
        return;
    }
    if (size > kEditorTextLimit) {
        // The file was read only up to the limit.
        m_host.beep();
        m_host.message(Text(Str::TextTooLong), Text(Str::ErrorCaption), MessageIcon::Warning);
        m_host.setStatus(Str::TextTruncated);
    } else {
        m_host.setStatus(Str::Ready);
    }
    m_encoding = DetectTextEncoding(*bytes);
    m_editor.setTextBytes(*bytes, m_encoding);
    m_editor.setFocus();
}

void EditorCommands::saveTextFile()
{
    if (m_editor.isEmpty()) {
        m_host.beep();
        return;
    }
    std::string bytes;
    QString bad;
    if (!m_editor.textBytes(bytes, &bad, m_encoding)) {
        m_host.beep();
        m_host.message(Text(Str::TextNotRepresentable, bad), Text(Str::ErrorCaption), MessageIcon::Warning);
        m_host.setStatus(Str::OperationFailed);
        return;
    }
    const QString path = m_host.chooseFileToSave(Text(Str::SaveTextTitle), TextFilter(), QStringLiteral("txt"));
    if (path.isEmpty())
        return;

    BusyCursor busy;
    // A key file chosen by mistake would lose its pad to the text; it is refused like any
    // file that cannot be written.
    const std::string target = LocalPath(path);
    if (!IsAnyOfFiles(target, m_host.session().keyPaths()) && WriteTextFile(target, bytes)) {
        m_editor.markKept();
        m_host.setStatus(Str::Ready);
        return;
    }
    m_host.beep();
    m_host.message(Text(Str::SaveFailed), Text(Str::ErrorCaption), MessageIcon::Error);
    m_host.setStatus(Str::OperationFailed);
}

} // namespace qm
