#pragma once
// The list of key source entries: unsorted, several entries selectable, the Delete key removes
// the selected ones, and files and folders can be dropped on it.

#include <QListWidget>
#include <QStringList>

#include <string>
#include <vector>

namespace qm {

class KeySourceList : public QListWidget {
    Q_OBJECT
public:
    explicit KeySourceList(QWidget* parent);

    std::vector<std::string> entries() const;
    void appendEntries(const std::vector<std::string>& entries);

    // Removes the selected entries, at most 1024 of them, the highest first.
    void removeSelected();

signals:
    // The list's entries changed through the list itself (Delete key).
    void entriesRemoved();
    // Local files or folders were dropped, in the order given; sent after the drop has finished.
    void pathsDropped(const QStringList& paths);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace qm
