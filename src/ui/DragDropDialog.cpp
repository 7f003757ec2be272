/*
 * Builds the mask and subfolder dialog over references to the caller's settings. Those stay
 * untouched until accept writes the edited values back, so cancel leaves them as they were.
 */
#include "ui/DragDropDialog.h"

#include "ui/KeyDialogLayout.h"
#include "ui/SettingsDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace qm {

DragDropDialog::DragDropDialog(std::string& mask, std::int32_t& includeSubDirs, QWidget* parent)
    : QDialog(parent), m_maskValue(mask), m_includeSubDirsValue(includeSubDirs)
{
    setWindowTitle(QStringLiteral("Drag & Drop von Dateien"));
    auto* grid = new QGridLayout;
    m_mask = new QLineEdit(QString::fromStdString(mask), this);
    m_mask->setMinimumWidth(160);
    grid->addWidget(new QLabel(QStringLiteral("Datei Suchmaske: "), this), 0, 0);
    grid->addWidget(m_mask, 0, 1);
    m_subDirs = new QCheckBox(QStringLiteral("&Unterverzeichnisse einbeziehen"), this);
    m_subDirs->setChecked(includeSubDirs != 0);
    grid->addWidget(m_subDirs, 1, 0, 1, 2);
    m_ok = FinishKeyDialog(this, grid, QStringLiteral("OK"), QStringLiteral("Abbrechen"), m_cancel);
    m_mask->setFocus();
}

void DragDropDialog::accept()
{
    m_maskValue = SettingText(m_mask->text());
    // Stored as 1 or 0, the integer form the setting keeps.
    m_includeSubDirsValue = m_subDirs->isChecked() ? 1 : 0;
    // The base accept runs last, so the dialog closes only after both values are written.
    QDialog::accept();
}

} // namespace qm
