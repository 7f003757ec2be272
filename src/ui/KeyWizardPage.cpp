/*
 * Lays out every wizard page as a sunken picture on the left and a column to its right. The column
 * holds the page's own content above an outcome line. Subclasses fill content() and report through
 * showOutcome.
 */
#include "ui/KeyWizardPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qm {

KeyWizardPage::KeyWizardPage(KeyWizard& wizard, const QString& caption, WizardPicture picture) : m_wizard(wizard)
{
    setTitle(caption);
    auto* pictureLabel = new QLabel(this);
    pictureLabel->setPixmap(RenderWizardPicture(picture));
    pictureLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    pictureLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    m_content = new QVBoxLayout;
    m_outcome = makePathLabel(QString());
    auto* column = new QVBoxLayout;
    // The stretch keeps the outcome line at the column's foot.
    column->addLayout(m_content, 1);
    column->addWidget(m_outcome);
    auto* row = new QHBoxLayout(this);
    row->addWidget(pictureLabel, 0, Qt::AlignTop);
    row->addSpacing(8);
    row->addLayout(column, 1);
}

QLabel* KeyWizardPage::makePathLabel(const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An ignored horizontal size policy keeps long paths from widening the page; the label wraps
    // instead.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

void KeyWizardPage::showOutcome(const QString& text)
{
    m_outcome->setText(text);
}

} // namespace qm
