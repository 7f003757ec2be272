#pragma once
// The small modeless window that long operations show: a centred text line and "&Abbruch".
// The operation runs on the user-interface thread and calls pump() before each block or file;
// pump() dispatches what is pending without waiting and reports whether the user asked to stop.

#include <QDialog>

class QLabel;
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
    // Outer size in pixels; the position stays.
    void resizeTo(int width, int height);
    // Dispatches pending events unless a stop was asked for; true once the user asked to stop.
    bool pump();
    bool cancelled() const { return m_cancelled; }

    QLabel* textLine() const { return m_text; }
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

    QWidget* m_owner = nullptr;
    bool m_disableOwner = false;
    bool m_cancelled = false;
    QLabel* m_text = nullptr;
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
