/*
 * Implements the progress window and the free functions over it, each of which tolerates a null
 * window. The constructor builds the text line, a hidden bar and the cancel button, and disables
 * the owner when asked to and when an owner is given. setText and setPercent go through
 * fitContent, which grows the window and calls layOut. pump shows the window once through
 * showPlaced and then only dispatches events, until the button, Escape, Enter or the close box
 * sets m_cancelled. Sizes and positions are worked out in outer pixels through expectedFrame and
 * freeArea. ProgressScope opens the window with its owner disabled and closes it in its
 * destructor.
 */
#include "ui/ProgressWindow.h"
#include "ui/Strings.h"

#include "ui/Icons.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace qm {

namespace {

// The window's first size, before the caller sizes it.
constexpr int kInitialWidth = 150;
constexpr int kInitialHeight = 65;
// Gap in pixels between the text, the bar, the button and the client edges.
constexpr int kMargin = 5;

} // namespace

ProgressWindow::ProgressWindow(QWidget* owner, bool disableOwner, const QString& caption, const QString& text)
    : QDialog(owner), m_owner(owner), m_disableOwner(disableOwner && owner)
{
    // ProgressClose deletes the window itself, so closing must not delete it a second time.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Modeless, because the operation runs on this same thread; input to the owner is blocked by
    // disabling the owner instead.
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(caption);
    setWindowIcon(AppIcon());

    // An empty text becomes one space, so the label still takes a line of height when fitContent
    // measures it.
    m_text = new QLabel(text.isEmpty() ? QStringLiteral(" ") : text, this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);

    m_cancel = new QPushButton(QStringLiteral("&Abbruch"), this);
    m_cancel->setDefault(true);
    // The button is at least 75 by 23 pixels, and larger if its text needs it; layOut positions it
    // by this size.
    m_cancel->resize(m_cancel->sizeHint().expandedTo(QSize(75, 23)));
    connect(m_cancel, &QPushButton::clicked, this, &ProgressWindow::requestCancel);

    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(true);
    m_bar->setAccessibleName(Text(Str::AccProgressBarName));
    m_cancel->setAccessibleDescription(Text(Str::AccCancelDescription));
    // The bar stays hidden until the first setPercent; layOut and fitContent leave room for it
    // only while it is shown.
    m_bar->hide();

    if (m_disableOwner) {
        m_owner->setEnabled(false);
        // A window of its own stays live while its owner is disabled.
        setEnabled(true);
    }
    // The size is set before layOut, because layOut places the children from width() and height().
    resize(kInitialWidth, kInitialHeight);
    layOut();
    m_cancelled = false;
}

ProgressWindow::~ProgressWindow()
{
    // The owner is enabled again only when this window disabled it, so m_owner must still be alive
    // at this point.
    if (m_disableOwner && m_owner)
        m_owner->setEnabled(true);
}

void ProgressWindow::setText(const QString& text)
{
    m_text->setText(text);
    // A new text may wrap onto more lines, so the height is checked again.
    fitContent();
}

void ProgressWindow::setPercent(int percent)
{
    // The first call shows the bar and makes room for it; later calls only set the value.
    if (m_bar->isHidden()) {
        m_bar->show();
        layOut();
        fitContent();
    }
    // Out-of-range values are clamped: 130 shows 100 and -5 shows 0.
    m_bar->setValue(qBound(0, percent, 100));
}

void ProgressWindow::resizeTo(int width, int height)
{
    // The caller gives the outer size; the frame that the window system adds is taken off.
    const QMargins frame = expectedFrame();
    const QRect area = freeArea();
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    // Example: with frame margins of 1, 30, 1 and 1 and a free area of 1920 by 1040, resizeTo(400,
    // 200) gives a client of 398 by 169, and any width wider than the screen is cut to 1918.
    resize(qBound(1, width - frameWidth, area.width() - frameWidth),
           qBound(1, height - frameHeight, area.height() - frameHeight));
    fitContent();
}

bool ProgressWindow::pump()
{
    // The window first appears here, already sized, so it never shows before the caller's resize.
    if (!isVisible())
        showPlaced();
    // Once a stop is requested, events are no longer dispatched and the flag is returned at once;
    // processEvents only handles what is pending.
    if (!m_cancelled)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return m_cancelled;
}

// Escape reaches reject and Enter reaches accept; on a QDialog both would close it, but here they
// only set the flag.
void ProgressWindow::reject()
{
    requestCancel();
}

void ProgressWindow::accept()
{
    requestCancel();
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    requestCancel();
    // Ignoring the event keeps the window open; the operation ends it through ProgressClose.
    event->ignore();
}

void ProgressWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The children are placed again after every resize, including the one the window system makes
    // when it shows the window.
    layOut();
}

void ProgressWindow::requestCancel()
{
    m_cancelled = true;
}

// Stacks the parts from the bottom up: the button centred kMargin above the bottom, the bar (when
// shown) kMargin above the button, and the text filling the rest. Example: at 150 by 65 with a 75
// by 23 button and no bar, the button goes to (37, 37) and the text to (5, 5), 140 by 32.
void ProgressWindow::layOut()
{
    const int width = this->width();
    const int height = this->height();
    const QSize button = m_cancel->size();
    m_cancel->move((width - button.width()) / 2, height - button.height() - kMargin);
    int textHeight = height - button.height() - 2 * kMargin;
    if (!m_bar->isHidden()) {
        const int barHeight = m_bar->sizeHint().height();
        textHeight -= barHeight + kMargin;
        m_bar->setGeometry(kMargin, kMargin + textHeight + kMargin, width - 2 * kMargin, barHeight);
    }
    m_text->setGeometry(kMargin, kMargin, width - 2 * kMargin, textHeight);
}

void ProgressWindow::fitContent()
{
    // The client height needed for a kMargin gap around the text, the button and, when shown, the
    // bar. The window only grows, up to the free area's height less the frame, so a very long text
    // can still be cut off.
    int needed = kMargin + m_text->heightForWidth(width() - 2 * kMargin) + kMargin + m_cancel->height() + kMargin;
    if (!m_bar->isHidden())
        needed += m_bar->sizeHint().height() + kMargin;
    const QMargins frame = expectedFrame();
    const int largest = freeArea().height() - frame.top() - frame.bottom();
    if (height() < needed)
        resize(width(), qMin(needed, largest));
    // A hidden window gets its resize event only when shown; its layout must be right before.
    layOut();
    // Only a shown window is pulled back onto the screen; before that, showPlaced positions it.
    if (isVisible())
        move(keptOnScreen(frameGeometry().topLeft()));
}

QPoint ProgressWindow::keptOnScreen(QPoint topLeft) const
{
    const QMargins frame = expectedFrame();
    const QRect area = freeArea();
    const int outerWidth = width() + frame.left() + frame.right();
    const int outerHeight = height() + frame.top() + frame.bottom();
    // Each coordinate is clamped so that the outer rectangle fits. qMax keeps the upper bound at
    // or above the lower one, so a window larger than the area is aligned to the area's top-left.
    // Example: in an area 1920 wide, an outer width of 400 turns x 1700 into 1520.
    return {qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() + 1 - outerWidth)),
            qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() + 1 - outerHeight))};
}

void ProgressWindow::showPlaced()
{
    const QMargins frame = expectedFrame();
    const QSize outer(width() + frame.left() + frame.right(), height() + frame.top() + frame.bottom());
    // The window is centred over the owner when the owner is visible, otherwise over the screen's
    // free area.
    const QRect over = m_owner && m_owner->isVisible() ? m_owner->frameGeometry() : freeArea();
    move(keptOnScreen(over.center() - QPoint(outer.width() / 2, outer.height() / 2)));
    show();
    raise();
    activateWindow();
    m_cancel->setFocus();
}

QMargins ProgressWindow::expectedFrame() const
{
    // Once shown the window system's frame is known; before, the owner's frame is the best guess,
    // as the window manager decorates both alike.
    const QWidget* framed = isVisible() || !m_owner || !m_owner->isVisible() ? this : m_owner;
    // The margins are the distances between the frame geometry and the client geometry on each
    // side.
    const QRect outer = framed->frameGeometry();
    const QRect inner = framed->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QRect ProgressWindow::freeArea() const
{
    // The owner's screen is tried first, then the primary screen; with neither, a large fixed area
    // still gives the clamping bounds.
    const QScreen* screen = m_owner ? m_owner->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
}

ProgressWindow* ProgressOpen(QWidget* owner, bool disableOwner, const QString& caption, const QString& text)
{
    // The caller owns the result and ends it with ProgressClose.
    return new ProgressWindow(owner, disableOwner, caption, text);
}

void ProgressSetText(ProgressWindow* window, const QString& text)
{
    if (window)
        window->setText(text);
}

void ProgressResize(ProgressWindow* window, int width, int height)
{
    if (window)
        window->resizeTo(width, height);
}

bool ProgressPump(ProgressWindow* window)
{
    // A null window never reports a stop.
    return window && window->pump();
}

bool ProgressClose(ProgressWindow* window)
{
    if (!window)
        return false;
    window->hide();
    // Deleting runs the destructor, which enables the owner again if this window disabled it.
    delete window;
    return true;
}

// Whenever an owner is given, it is disabled; the text starts as a blank line until the first
// step.
ProgressScope::ProgressScope(QWidget* owner, const QString& caption, int width, int height)
    : m_window(ProgressOpen(owner, owner != nullptr, caption, QString()))
{
    // The resize comes before the first pump, so the window appears at this size.
    ProgressResize(m_window, width, height);
}

bool ProgressScope::step(const QString& text)
{
    ProgressSetText(m_window, text);
    // The result is ProgressPump's, so with a null window the command never stops.
    return ProgressPump(m_window);
}

} // namespace qm
