#pragma once
// The program's name, version and notices.

#include <QDialog>

namespace qm {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
};

} // namespace qm
