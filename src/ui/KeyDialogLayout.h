#pragma once
// Building blocks of the key generator's small dialogs: labelled number rows, the seed row with
// its proposal button, and the row of closing buttons.

#include "engine/Random.h"

#include <QString>

#include <cstdint>

class QDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qm {

// A label (whose mnemonic moves to the field) and a number field in the grid's row.
QLineEdit* AddNumberRow(QGridLayout* grid, int row, const QString& label, std::uint32_t value, bool digitsOnly,
                        QDialog* dialog);

// A number row with a "&..." button beside the field that puts a seed proposed from the clock
// (with the generator's parameters given) into it. Returns the field; the button is stored in
// proposeButton.
QLineEdit* AddSeedRow(QGridLayout* grid, int row, const QString& label, std::uint32_t value, bool digitsOnly,
                      RandomParameters generator, QDialog* dialog, QPushButton*& proposeButton);

// Lays the grid out above a separator and the row of the default button and the cancel button,
// which accept and reject the dialog. Returns the default button; cancel is stored in cancelButton.
QPushButton* FinishKeyDialog(QDialog* dialog, QGridLayout* grid, const QString& okText, const QString& cancelText,
                             QPushButton*& cancelButton);

} // namespace qm
