#pragma once
// What the three pages of the key generator share: the wizard that holds the key path, the
// picture along the left side, and a notice each time the page becomes the active one.

#include "ui/WizardPictures.h"

#include <QWizardPage>

class QLabel;
class QVBoxLayout;

namespace qm {

class KeyWizard;

class KeyWizardPage : public QWizardPage {
    Q_OBJECT
public:
    KeyWizardPage(KeyWizard& wizard, const QString& caption, WizardPicture picture);

    // The page has become the active page (also when it is shown again after Back).
    virtual void entered() {}

    // The line at the page's foot that confirms what the last command did.
    QLabel* outcomeLine() const { return m_outcome; }

    // Leaving a page backwards keeps everything it shows, the source list above all.
    void cleanupPage() override {}

protected:
    // The column right of the picture that the page fills.
    QVBoxLayout* content() const { return m_content; }
    // A label for texts taken from the file system: plain, selectable, wrapping anywhere.
    QLabel* makePathLabel(const QString& text);
    // Confirms a command's success at the page's foot; an empty text clears the line.
    void showOutcome(const QString& text);

    KeyWizard& m_wizard;

private:
    QVBoxLayout* m_content = nullptr;
    QLabel* m_outcome = nullptr;
};

} // namespace qm
