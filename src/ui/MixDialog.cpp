/*
 * Builds a four-row form for the mixing settings, each row filled from the current value. The
 * fields are written back into the settings only when the dialog is accepted; cancelling leaves
 * the settings as they were.
 */
#include "ui/MixDialog.h"

#include "app/Settings.h"
#include "ui/KeyDialogLayout.h"
#include "ui/UnsignedField.h"

#include <QGridLayout>
#include <QLineEdit>

namespace qm {

MixDialog::MixDialog(Settings& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setWindowTitle(QString::fromUtf8("Schlüsseldatei mischen"));
    auto* grid = new QGridLayout;
    m_seed = AddSeedRow(grid, 0, QStringLiteral("Zufallszahlengenerator:"), settings.RndSeed, false,
                        GeneratorParameters(settings), this, m_propose);
    m_windowSize =
        AddNumberRow(grid, 1, QString::fromUtf8("Fenstergrösse (Bytes):"), settings.MixWindowSize, false, this);
    m_exchanges = AddNumberRow(grid, 2, QStringLiteral("Anzahl &Vertauschungen:"), settings.MixNumExchg, false, this);
    m_passes = AddNumberRow(grid, 3, QString::fromUtf8("Anzahl &Durchläufe:"), settings.MixNumPass, false, this);
    m_apply = FinishKeyDialog(this, grid, QStringLiteral("&Anwenden"), QStringLiteral("Abbrechen"), m_cancel);
    // Focus starts on the generator field, the first row of the grid.
    m_seed->setFocus();
}

// Parses all four fields before the base accept closes the dialog, so the caller sees the new
// values as soon as exec returns.
void MixDialog::accept()
{
    m_settings.RndSeed = ParseUnsignedField(m_seed->text());
    m_settings.MixWindowSize = ParseUnsignedField(m_windowSize->text());
    m_settings.MixNumExchg = ParseUnsignedField(m_exchanges->text());
    m_settings.MixNumPass = ParseUnsignedField(m_passes->text());
    QDialog::accept();
}

} // namespace qm
