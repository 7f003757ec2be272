#pragma once
// A clear mark around the control that has the keyboard focus, in every window of the program.
// The style's own focus marks are faint or missing (a button that is the dialog's default looks
// the same with and without the focus), so a person working with the keyboard could not tell
// where Tab had gone.

#include <QFocusFrame>

namespace qm {

class FocusRing : public QFocusFrame {
    Q_OBJECT
public:
    explicit FocusRing(QWidget* parent = nullptr);

    // Width of the ring in device-independent pixels; it lies just outside the control.
    static constexpr int kWidth = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// From now on the focused control of every window gets the ring; called once after the
// application object exists. The ring follows the focus until the application ends.
void InstallFocusRing();

// The ring's current control, or none (tests).
QWidget* FocusRingTarget();

} // namespace qm
