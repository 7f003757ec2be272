#pragma once
// First page of the key generator: names the key file. Next is offered once a name is chosen.

#include "ui/KeyWizardPage.h"

class QLabel;
class QPushButton;

namespace qm {

class KeyFilePage : public KeyWizardPage {
    Q_OBJECT
public:
    explicit KeyFilePage(KeyWizard& wizard);

    bool isComplete() const override;

    QLabel* pathLine() const { return m_path; }
    QPushButton* browseButton() const { return m_browse; }

public slots:
    // "&Durchsuchen ..": the save dialog starts with the current key's path.
    void browse();

private:
    QLabel* m_path = nullptr;
    QPushButton* m_browse = nullptr;
};

} // namespace qm
