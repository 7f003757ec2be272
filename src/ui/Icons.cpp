#include "ui/Icons.h"

#include <QPainter>
#include <QSvgRenderer>

// The resources live in this static library; nothing else would pull them into the program.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace qm {

namespace {

// Rendered here rather than through an image plugin, so the icons need nothing at run time.
QPixmap Render(const QString& resource, int size)
{
    static const bool initialized = (InitResources(), true);
    (void)initialized;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return pixmap;
}

} // namespace

QIcon AppIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(Render(QStringLiteral(":/icons/app.svg"), size));
    return icon;
}

QPixmap KeyPicture(int size)
{
    return Render(QStringLiteral(":/icons/key.svg"), size);
}

} // namespace qm
