#pragma once
// Asks for a pseudo-random key source: the seed and the number of bytes, edited directly on the
// two settings that offer them.

#include "engine/Random.h"

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

namespace qm {

class RandomNumbersDialog : public QDialog {
    Q_OBJECT
public:
    RandomNumbersDialog(std::uint32_t& seed, std::uint32_t& count, RandomParameters generator, QWidget* parent);

    QLineEdit* seedField() const { return m_seed; }
    QLineEdit* countField() const { return m_count; }
    QPushButton* proposeButton() const { return m_propose; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    void accept() override;

private:
    std::uint32_t& m_seedValue;
    std::uint32_t& m_countValue;
    QLineEdit* m_seed = nullptr;
    QLineEdit* m_count = nullptr;
    QPushButton* m_propose = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace qm
