#pragma once
// The editor's context menu: the program's own editing commands, as "Bearbeiten" has them, in
// place of Qt's standard menu, whose "Löschen" would mean something other than the menu's
// "Löschen" (which discards the text for good). Deleting a selection is "Auswahl entfernen" and
// can be undone.

#include <functional>

class QAction;

namespace qm {

class TextEditor;

// action gives the menu's action of a command number; updateStates sets their enabled states,
// as before the menu "Bearbeiten" opens.
void InstallEditorContextMenu(TextEditor& editor, const std::function<QAction*(int)>& action,
                              const std::function<void()>& updateStates);

} // namespace qm
