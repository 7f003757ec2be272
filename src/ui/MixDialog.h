#pragma once
// The parameters of key mixing, edited directly on their settings: the generator state, the
// window size, the exchanges per window and the number of passes.

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

namespace qm {

struct Settings;

class MixDialog : public QDialog {
    Q_OBJECT
public:
    // Edits RndSeed, MixWindowSize, MixNumExchg and MixNumPass.
    MixDialog(Settings& settings, QWidget* parent);

    QLineEdit* seedField() const { return m_seed; }
    QLineEdit* windowSizeField() const { return m_windowSize; }
    QLineEdit* exchangesField() const { return m_exchanges; }
    QLineEdit* passesField() const { return m_passes; }
    QPushButton* proposeButton() const { return m_propose; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    void accept() override;

private:
    Settings& m_settings;
    QLineEdit* m_seed = nullptr;
    QLineEdit* m_windowSize = nullptr;
    QLineEdit* m_exchanges = nullptr;
    QLineEdit* m_passes = nullptr;
    QPushButton* m_propose = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace qm
