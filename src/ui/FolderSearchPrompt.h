#pragma once
// Shows the drag-and-drop dialog before a folder is searched for key sources.

#include "files/CollectFiles.h"

class QWidget;

namespace qm {

class FolderSearchPrompt : public FileCollectionUi {
public:
    explicit FolderSearchPrompt(QWidget* parent) : m_parent(parent) {}

    // Brings the parent's window to the front first: after a drop another program may be on top.
    bool confirmFolderSearch(FileCollectionOptions& options) override;

private:
    QWidget* m_parent;
};

} // namespace qm
