/*
 * Draws one of three SVG pictures from the compiled-in resources onto a transparent 96 × 240
 * pixmap, registering those resources once, on the first call.
 */
#include "ui/WizardPictures.h"

#include <QPainter>
#include <QSvgRenderer>

// The resources live in this static library; nothing else would pull them into the program.
static void InitWizardResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace qm {

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 240;

QString ResourceOf(WizardPicture picture)
{
    switch (picture) {
    case WizardPicture::KeyName:
        return QStringLiteral(":/wizard/keyname.svg");
    case WizardPicture::KeySources:
        return QStringLiteral(":/wizard/keysources.svg");
    case WizardPicture::KeyRefine:
        // KeyRefine and any value outside the enum fall through to the third picture.
        break;
    }
    return QStringLiteral(":/wizard/keyrefine.svg");
}

} // namespace

QPixmap RenderWizardPicture(WizardPicture picture)
{
    // The comma expression runs the registration once; later calls only read the flag.
    static const bool initialized = (InitWizardResources(), true);
    (void)initialized;
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(ResourceOf(picture));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return pixmap;
}

} // namespace qm
