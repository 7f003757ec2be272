/*
 * Replaces the editor's standard context menu with one built anew on each request from the
 * program's own command actions plus one local removal action. The removal action is made once,
 * owned by the editor. Each request first runs updateStates so the shared actions carry current
 * enabled states, then enables removal only for a selection in a writable editor.
 */
#include "ui/EditorContextMenu.h"

#include "ui/CommandIds.h"
#include "ui/Strings.h"
#include "ui/TextEditor.h"

#include <QAction>
#include <QMenu>
#include <QTextCursor>

namespace qm {

void InstallEditorContextMenu(TextEditor& editor, const std::function<QAction*(int)>& action,
                              const std::function<void()>& updateStates)
{
    editor.setContextMenuPolicy(Qt::CustomContextMenu);
    auto* remove = new QAction(Text(Str::RemoveSelection), &editor);
    QObject::connect(remove, &QAction::triggered, &editor, [&editor] {
        // One undo step, like typing over the selection.
        QTextCursor cursor = editor.textCursor();
        cursor.removeSelectedText();
        editor.setTextCursor(cursor);
    });
    QObject::connect(&editor, &QWidget::customContextMenuRequested, &editor,
                     [&editor, action, updateStates, remove](const QPoint& at) {
                         updateStates();
                         remove->setEnabled(editor.hasSelection() && !editor.isReadOnly());
                         QMenu menu(&editor);
                         menu.addAction(action(CmdUndo));
                         menu.addSeparator();
                         menu.addAction(action(CmdCut));
                         menu.addAction(action(CmdCopy));
                         menu.addAction(action(CmdPaste));
                         menu.addAction(remove);
                         menu.addSeparator();
                         menu.addAction(action(CmdSelectAll));
                         // The request position is given in viewport coordinates, so it is mapped
                         // from the viewport to place the menu.
                         menu.exec(editor.viewport()->mapToGlobal(at));
                     });
}

} // namespace qm
