#pragma once
// The parameters of repetition elimination, edited directly on their settings: the generator
// state and the window size.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qm {

struct Settings;

class NormalizeDialog : public QDialog {
    Q_OBJECT
public:
    // Edits RndSeed and RepLimWindowSize.
    NormalizeDialog(Settings& settings, QWidget* parent);

    QLineEdit* seedField() const { return m_seed; }
    QLineEdit* windowSizeField() const { return m_windowSize; }
    QPushButton* proposeButton() const { return m_propose; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    void accept() override;

private:
    Settings& m_settings;
    QLineEdit* m_seed = nullptr;
    QLineEdit* m_windowSize = nullptr;
    QPushButton* m_propose = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace qm
