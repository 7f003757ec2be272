/*
 * Gives the scripted main window plain-string access to its status line and lets tests read or
 * replace the editor's text as raw bytes.
 */
#include "ui/UiTestSupport.h"

#include "ui/TextEditor.h"

#include <QLabel>

namespace qmtest {

std::string ScriptedMainDialog::status() const
{
    return statusLine()->text().toStdString();
}

std::string ScriptedMainDialog::editorBytes() const
{
    std::string bytes;
    editor()->textBytes(bytes);
    return bytes;
}

void ScriptedMainDialog::setEditorBytes(const std::string& bytes)
{
    editor()->setTextBytes(bytes);
}

} // namespace qmtest
