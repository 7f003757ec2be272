/*
 * DraggedFiles turns a drag's URLs into absolute local file paths, all or nothing, and FileDrop
 * filters its target's drag events with it. A drag is accepted as a copy only when every item
 * passes that test. On a drop, the handler is posted through a zero-delay timer, so it runs after
 * the drop event has returned. Refused drags and all other events go on to QObject's own filter.
 */
#include "ui/FileDrop.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace qm {

std::optional<std::vector<std::string>> DraggedFiles(const QMimeData* data)
{
    // No URLs gives nothing rather than an empty list, so the handler never receives zero files.
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return std::nullopt;
    std::vector<std::string> paths;
    for (const QUrl& url : data->urls()) {
        const QFileInfo info(url.toLocalFile());
        // One remote URL, folder or missing file refuses the whole drag, never a partial list.
        if (!url.isLocalFile() || !info.isFile())
            return std::nullopt;
        paths.push_back(QFile::encodeName(info.absoluteFilePath()).toStdString());
    }
    return paths;
}

FileDrop::FileDrop(QWidget* target, FilesHandler handler) : QObject(target), m_handler(std::move(handler))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Breaking leaves the event unaccepted, so the drag shows as refused.
        if (!DraggedFiles(drag->mimeData()))
            break;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        std::optional<std::vector<std::string>> paths = DraggedFiles(drop->mimeData());
        if (!paths)
            break;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The paths are moved into the lambda; with this as context, the call is dropped if the
        // FileDrop is destroyed first.
        QTimer::singleShot(0, this, [this, paths = std::move(*paths)] { m_handler(paths); });
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qm
