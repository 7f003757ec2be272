#include "ui/ProgressWindow.h"

#include "ui/Icons.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace qm {

namespace {

// The window's first size, before the caller sizes it.
constexpr int kInitialWidth = 150;
constexpr int kInitialHeight = 65;
constexpr int kMargin = 5;

} // namespace

ProgressWindow::ProgressWindow(QWidget* owner, bool disableOwner, const QString& caption, const QString& text)
    : QDialog(owner), m_owner(owner), m_disableOwner(disableOwner && owner)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(caption);
    setWindowIcon(AppIcon());

    m_text = new QLabel(text.isEmpty() ? QStringLiteral(" ") : text, this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);

    m_cancel = new QPushButton(QStringLiteral("&Abbruch"), this);
    m_cancel->setDefault(true);
    m_cancel->resize(m_cancel->sizeHint().expandedTo(QSize(75, 23)));
    connect(m_cancel, &QPushButton::clicked, this, &ProgressWindow::requestCancel);

    if (m_disableOwner) {
        m_owner->setEnabled(false);
        // A window of its own stays live while its owner is disabled.
        setEnabled(true);
    }
    resize(kInitialWidth, kInitialHeight);
    if (m_owner) {
        const QRect area = m_owner->frameGeometry();
        move(area.left() + (area.width() - kInitialWidth) / 2, area.top() + (area.height() - kInitialHeight) / 2);
    }
    layOut();
    show();
    raise();
    activateWindow();
    m_cancel->setFocus();
    m_cancelled = false;
}

ProgressWindow::~ProgressWindow()
{
    if (m_disableOwner && m_owner)
        m_owner->setEnabled(true);
}

void ProgressWindow::setText(const QString& text)
{
    m_text->setText(text);
}

void ProgressWindow::resizeTo(int width, int height)
{
    // The caller gives the outer size; the frame that the window system adds is taken off.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(qMax(1, width - frame.width()), qMax(1, height - frame.height()));
}

bool ProgressWindow::pump()
{
    if (!m_cancelled)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return m_cancelled;
}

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
    event->ignore();
}

void ProgressWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layOut();
}

void ProgressWindow::requestCancel()
{
    m_cancelled = true;
}

void ProgressWindow::layOut()
{
    const int width = this->width();
    const int height = this->height();
    const QSize button = m_cancel->size();
    m_cancel->move((width - button.width()) / 2, height - button.height() - kMargin);
    m_text->setGeometry(kMargin, kMargin, width - 2 * kMargin, height - button.height() - 2 * kMargin);
}

ProgressWindow* ProgressOpen(QWidget* owner, bool disableOwner, const QString& caption, const QString& text)
{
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
    return window && window->pump();
}

bool ProgressClose(ProgressWindow* window)
{
    if (!window)
        return false;
    window->hide();
    delete window;
    return true;
}

ProgressScope::ProgressScope(QWidget* owner, const QString& caption, int width, int height)
    : m_window(ProgressOpen(owner, owner != nullptr, caption, QString()))
{
    ProgressResize(m_window, width, height);
}

bool ProgressScope::step(const QString& text)
{
    ProgressSetText(m_window, text);
    return ProgressPump(m_window);
}

} // namespace qm
