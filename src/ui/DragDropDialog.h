#pragma once
// Asked before a dropped or chosen folder is searched: the file mask and whether subfolders are
// searched too, edited in place.

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qm {

class DragDropDialog : public QDialog {
    Q_OBJECT
public:
    DragDropDialog(std::string& mask, std::int32_t& includeSubDirs, QWidget* parent);

    QLineEdit* maskField() const { return m_mask; }
    QCheckBox* subDirsBox() const { return m_subDirs; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    // Takes the mask as typed, cut to 31 characters; an empty mask is accepted.
    void accept() override;

private:
    std::string& m_maskValue;
    std::int32_t& m_includeSubDirsValue;
    QLineEdit* m_mask = nullptr;
    QCheckBox* m_subDirs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace qm
