#pragma once
// The small modeless window that long operations show: a centred text line and "&Abbruch", and
// for the file commands a bar with the current file's percentage.
// The operation runs on the user-interface thread and calls pump() before each block or file;
// pump() dispatches what is pending without waiting and reports whether the user asked to stop.
// The window appears at its first pump, already at its final size and place, so it never jumps,
// and it is kept within the screen's free area at any scale.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qm {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    // Opens the window. With disableOwner the owner takes no input until close(). Without an
    // owner the window stands on its own.
    ProgressWindow(QWidget* owner, bool disableOwner, const QString& caption, const QString& text);
    ~ProgressWindow() override;

    void setText(const QString& text);
    // Shows the bar (from the first call on) at percent, 0 to 100.
    void setPercent(int percent);
    // Outer size in pixels; the position stays.
    void resizeTo(int width, int height);
    // Dispatches pending events unless a stop was asked for; true once the user asked to stop.
    bool pump();
    bool cancelled() const { return m_cancelled; }

    QLabel* textLine() const { return m_text; }
    QProgressBar* percentBar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    // Escape, Enter and the button only ask to stop; the window stays until the operation ends.
    void reject() override;
    void accept() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void requestCancel();
    void layOut();
    // Makes the window tall enough for its text and bar, within the screen.
    void fitContent();
    // Shows the window the first time, centred over its owner and within the screen.
    void showPlaced();
    // A top-left position for the frame that keeps the whole window in the screen's free area.
    QPoint keptOnScreen(QPoint topLeft) const;
    // The frame that the window system will add, as far as it can be known before showing.
    QMargins expectedFrame() const;
    QRect freeArea() const;

    QWidget* m_owner = nullptr;
    bool m_disableOwner = false;
    bool m_cancelled = false;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The operations in the form the commands call them. A null window (no window could be
// opened) is accepted everywhere: pump gives false and close gives false.
ProgressWindow* ProgressOpen(QWidget* owner, bool disableOwner, const QString& caption, const QString& text);
void ProgressSetText(ProgressWindow* window, const QString& text);
void ProgressResize(ProgressWindow* window, int width, int height);
bool ProgressPump(ProgressWindow* window);
// Enables the owner again and destroys the window; false for a null window.
bool ProgressClose(ProgressWindow* window);

// Owns an open progress window for one command and closes it on every way out.
class ProgressScope {
public:
    ProgressScope(QWidget* owner, const QString& caption, int width, int height);
    ~ProgressScope() { ProgressClose(m_window); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    ProgressWindow* window() const { return m_window; }
    // Sets the text and pumps; true when the operation is to stop.
    bool step(const QString& text);

private:
    ProgressWindow* m_window;
};

} // namespace qm
