#pragma once
// Asks how many bytes of system random to add as a key source; edits the setting RndNum directly,
// as the dialog for a pseudo-random run does.

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

namespace qm {

class SystemRandomDialog : public QDialog {
    Q_OBJECT
public:
    SystemRandomDialog(std::uint32_t& count, QWidget* parent);

    QLineEdit* countField() const { return m_count; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    void accept() override;

private:
    std::uint32_t& m_countValue;
    QLineEdit* m_count = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace qm
