/*
 * Builds a two-row form for the generator state and the repetition window, each filled from the
 * current settings. Both values are stored back only on accept; cancelling changes nothing.
 */
#include "ui/NormalizeDialog.h"

#include "app/Settings.h"
#include "ui/KeyDialogLayout.h"
#include "ui/UnsignedField.h"

#include <QGridLayout>
#include <QLineEdit>

namespace qm {

NormalizeDialog::NormalizeDialog(Settings& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    // The title names what normalizing does (EliminateRepetitions).
    setWindowTitle(QStringLiteral("Wiederholungen eliminieren"));
    auto* grid = new QGridLayout;
    m_seed = AddSeedRow(grid, 0, QStringLiteral("Zufallszahlengenerator:"), settings.RndSeed, false,
                        GeneratorParameters(settings), this, m_propose);
    m_windowSize =
        AddNumberRow(grid, 1, QString::fromUtf8("Fenstergrösse (Bytes):"), settings.RepLimWindowSize, false, this);
    m_apply = FinishKeyDialog(this, grid, QStringLiteral("&Anwenden"), QStringLiteral("Abbrechen"), m_cancel);
    m_seed->setFocus();
}

void NormalizeDialog::accept()
{
    // This is the same RndSeed field the mixing dialog edits, so with a shared settings object
    // each dialog opens on the seed the other last stored.
    m_settings.RndSeed = ParseUnsignedField(m_seed->text());
    m_settings.RepLimWindowSize = ParseUnsignedField(m_windowSize->text());
    QDialog::accept();
}

} // namespace qm
