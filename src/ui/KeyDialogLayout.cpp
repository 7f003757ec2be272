/*
 * Helpers that build the key dialogs on a grid. A number row puts a labelled unsigned field in
 * columns 0 and 1. A seed row adds a button in column 2 that fills the field with a seed proposed
 * from the clock. Rows are added to the grid first. FinishKeyDialog then sets the dialog's one
 * layout: the grid, a separator line and an OK/Cancel row. It also fixes the dialog at its size
 * hint.
 */
#include "ui/KeyDialogLayout.h"

#include "ui/SeedProposal.h"
#include "ui/Strings.h"
#include "ui/UnsignedField.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

QLineEdit* AddNumberRow(QGridLayout* grid, int row, const QString& label, std::uint32_t value, bool digitsOnly,
                        QDialog* dialog)
{
    QLineEdit* field = MakeUnsignedField(value, digitsOnly, dialog);
    auto* caption = new QLabel(label, dialog);
    // The buddy makes the label's mnemonic move the focus to the field.
    caption->setBuddy(field);
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
    return field;
}

QLineEdit* AddSeedRow(QGridLayout* grid, int row, const QString& label, std::uint32_t value, bool digitsOnly,
                      RandomParameters generator, QDialog* dialog, QPushButton*& proposeButton)
{
    QLineEdit* field = AddNumberRow(grid, row, label, value, digitsOnly, dialog);
    // The ampersand makes the first dot the button's mnemonic.
    proposeButton = new QPushButton(QStringLiteral("&..."), dialog);
    // Without this, Enter in the field could press this button instead of the dialog's OK.
    proposeButton->setAutoDefault(false);
    proposeButton->setAccessibleName(Text(Str::AccProposeSeedName));
    proposeButton->setAccessibleDescription(Text(Str::AccProposeSeedDescription));
    // The width is measured on the visible "..." without the ampersand, plus 28 pixels for the
    // button's frame and padding.
    proposeButton->setFixedWidth(proposeButton->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 28);
    // The generator is copied into the lambda, and the connection ends with the field.
    QObject::connect(proposeButton, &QPushButton::clicked, field,
                     [field, generator] { field->setText(QString::number(ProposeSeedFromClock(generator))); });
    grid->addWidget(proposeButton, row, 2);
    return field;
}

QPushButton* FinishKeyDialog(QDialog* dialog, QGridLayout* grid, const QString& okText, const QString& cancelText,
                             QPushButton*& cancelButton)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* ok = new QPushButton(okText, dialog);
    ok->setDefault(true);
    cancelButton = new QPushButton(cancelText, dialog);
    // Only OK answers Enter; Cancel must never become the default through focus.
    cancelButton->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* line = new QFrame(dialog);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);

    // Giving the dialog as parent installs this as its layout, so FinishKeyDialog is called once
    // per dialog and takes over the grid.
    auto* column = new QVBoxLayout(dialog);
    column->addLayout(grid);
    column->addWidget(line);
    column->addLayout(buttons);
    // The dialog keeps its size hint and cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);
    return ok;
}

} // namespace qm
