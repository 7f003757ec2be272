#pragma once
// Files dragged onto the main window or its editor are taken as files given to the program on
// its command line. The editor accepts no drops itself, so the toolkit hands drops on it to the
// window. A drag of anything else (text, links to remote places, folders) is refused.

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMimeData;
class QWidget;

namespace qm {

using FilesHandler = std::function<void(const std::vector<std::string>&)>;

// The dragged paths when every item is an existing local file (in the file system's encoding);
// nothing otherwise.
std::optional<std::vector<std::string>> DraggedFiles(const QMimeData* data);

class FileDrop : public QObject {
    Q_OBJECT
public:
    // Takes the drops on target; the handler runs after the drop has finished, so that its
    // dialogs do not hold the drag source.
    FileDrop(QWidget* target, FilesHandler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FilesHandler m_handler;
};

} // namespace qm
