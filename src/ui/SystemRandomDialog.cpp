/*
 * Asks only for the byte count and writes it into the caller's variable on OK, leaving it
 * untouched on cancel.
 */
#include "ui/SystemRandomDialog.h"

#include "ui/KeyDialogLayout.h"
#include "ui/Strings.h"
#include "ui/UnsignedField.h"

#include <QGridLayout>
#include <QLineEdit>

namespace qm {

SystemRandomDialog::SystemRandomDialog(std::uint32_t& count, QWidget* parent) : QDialog(parent), m_countValue(count)
{
    setWindowTitle(Text(Str::SystemRandomTitle));
    auto* grid = new QGridLayout;
    m_count = AddNumberRow(grid, 0, QStringLiteral("Anzahl &Bytes:"), count, true, this);
    m_ok = FinishKeyDialog(this, grid, QStringLiteral("&OK"), QStringLiteral("&Abbrechen"), m_cancel);
    m_count->setFocus();
    // The current count is selected, so typing replaces it.
    m_count->selectAll();
}

void SystemRandomDialog::accept()
{
    m_countValue = ParseUnsignedField(m_count->text());
    QDialog::accept();
}

} // namespace qm
