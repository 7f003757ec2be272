/*
 * Asks through the drag-and-drop dialog, given the options' mask and subfolder flag, whether to
 * search; true only when accepted.
 */
#include "ui/FolderSearchPrompt.h"

#include "ui/DragDropDialog.h"

#include <QWidget>

namespace qm {

bool FolderSearchPrompt::confirmFolderSearch(FileCollectionOptions& options)
{
    if (m_parent) {
        m_parent->window()->raise();
        m_parent->window()->activateWindow();
    }
    DragDropDialog dialog(options.mask, options.includeSubDirs, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace qm
