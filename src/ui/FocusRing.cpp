#include "ui/FocusRing.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace qm {

namespace {

// The ring's width is the frame's margin around its control: the application's style, with the
// margin fixed, so the ring neither covers the control nor shrinks to a hairline.
class RingStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
            return FocusRing::kWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QPointer<FocusRing>& TheRing()
{
    static QPointer<FocusRing> ring;
    return ring;
}

// Popups (the key box's list, menus) mark their current line themselves; a control inside a
// window that is no longer shown needs no ring.
bool WantsRing(const QWidget* widget)
{
    if (!widget || !widget->isVisible() || !widget->parentWidget())
        return false;
    const QWidget* window = widget->window();
    return window->windowType() != Qt::Popup && widget != window;
}

void Follow(QWidget* now)
{
    QPointer<FocusRing>& ring = TheRing();
    if (!WantsRing(now)) {
        if (ring)
            ring->setWidget(nullptr);
        return;
    }
    // The ring lives in the window of its control; a window that is destroyed takes it along,
    // and the next control gets a new one.
    if (!ring)
        ring = new FocusRing;
    ring->setWidget(now);
    ring->show();
}

} // namespace

FocusRing::FocusRing(QWidget* parent) : QFocusFrame(parent)
{
    setObjectName(QStringLiteral("qm_focus_ring"));
    auto* style = new RingStyle;
    style->setParent(this);
    setStyle(style);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    if (!widget())
        return;
    QPainter painter(this);
    // The selection colour of the palette: strong against the window's background, the colour
    // people already know as "this one".
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), kWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = kWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

void InstallFocusRing()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) { Follow(now); });
    Follow(QApplication::focusWidget());
}

QWidget* FocusRingTarget()
{
    return TheRing() ? TheRing()->widget() : nullptr;
}

} // namespace qm
