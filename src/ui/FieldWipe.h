#pragma once
// Overwrites what a line edit holds of a password before it is cleared: Qt frees a field's
// text and its undo history without overwriting them, so every character typed, and every one
// deleted, would stay in the process's memory.

class QLineEdit;

namespace qm {

// Afterwards the field is empty, its former text storage is overwritten and its undo history
// holds only filler. Its maximum length is kept.
void WipeField(QLineEdit& field);

} // namespace qm
