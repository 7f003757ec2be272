#include "ui/KeySourceList.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace qm {

namespace {

constexpr int kMaxRemovedAtOnce = 1024;

QStringList LocalPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

KeySourceList::KeySourceList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

std::vector<std::string> KeySourceList::entries() const
{
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(count()));
    for (int row = 0; row < count(); ++row) {
        // An entry's bytes are kept beside its shown text: a file name that is not UTF-8 has no
        // text that gives its bytes back.
        const QVariant bytes = item(row)->data(Qt::UserRole);
        result.push_back(bytes.isValid() ? bytes.toByteArray().toStdString() : item(row)->text().toStdString());
    }
    return result;
}

void KeySourceList::appendEntries(const std::vector<std::string>& entries)
{
    for (const std::string& entry : entries) {
        auto* added = new QListWidgetItem(QString::fromStdString(entry), this);
        added->setData(Qt::UserRole, QByteArray::fromStdString(entry));
    }
}

void KeySourceList::removeSelected()
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.size() > static_cast<std::size_t>(kMaxRemovedAtOnce))
        rows.resize(kMaxRemovedAtOnce);
    // From the highest index down, so the lower indices stay valid.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        delete takeItem(*row);
    emit entriesRemoved();
}

void KeySourceList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        removeSelected();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void KeySourceList::dragEnterEvent(QDragEnterEvent* event)
{
    if (LocalPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void KeySourceList::dragMoveEvent(QDragMoveEvent* event)
{
    if (LocalPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void KeySourceList::dropEvent(QDropEvent* event)
{
    const QStringList paths = LocalPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Handled once the drop has finished: the folder question must not keep the other program
    // waiting for the end of its drag.
    QMetaObject::invokeMethod(
        this, [this, paths] { emit pathsDropped(paths); }, Qt::QueuedConnection);
}

} // namespace qm
