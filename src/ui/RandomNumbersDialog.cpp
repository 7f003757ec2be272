/*
 * Builds the seed and byte-count rows with the shared key-dialog helpers. The caller's two
 * variables are written only when the dialog is accepted; cancelling leaves them as they were.
 */
#include "ui/RandomNumbersDialog.h"

#include "ui/KeyDialogLayout.h"
#include "ui/UnsignedField.h"

#include <QGridLayout>
#include <QLineEdit>

namespace qm {

RandomNumbersDialog::RandomNumbersDialog(std::uint32_t& seed, std::uint32_t& count, RandomParameters generator,
                                         QWidget* parent)
    : QDialog(parent), m_seedValue(seed), m_countValue(count)
{
    setWindowTitle(QStringLiteral("Zufallszahlen"));
    auto* grid = new QGridLayout;
    m_seed = AddSeedRow(grid, 0, QStringLiteral("&Zufallszahl:"), seed, true, generator, this, m_propose);
    m_count = AddNumberRow(grid, 1, QStringLiteral("Anzahl &Bytes:"), count, true, this);
    m_ok = FinishKeyDialog(this, grid, QStringLiteral("&OK"), QStringLiteral("&Abbrechen"), m_cancel);
    m_seed->setFocus();
}

void RandomNumbersDialog::accept()
{
    // Both fields are parsed before QDialog::accept, so the caller sees the new values as soon as
    // exec returns.
    m_seedValue = ParseUnsignedField(m_seed->text());
    m_countValue = ParseUnsignedField(m_count->text());
    QDialog::accept();
}

} // namespace qm
