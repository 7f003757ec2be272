#pragma once
// Overwrites what a line edit holds of a password before it is cleared: Qt frees a field's
// text and its undo history without overwriting them, so every character typed, and every one
// deleted, would stay in the process's memory.

class QLineEdit;
class QString;

namespace qm {

// Afterwards the field is empty, its former text storage is overwritten and its undo history
// holds only filler. Its maximum length is kept.
void WipeField(QLineEdit& field);

// Overwrites a string's storage and empties it, but only when no other string shares it (a
// shared one is only let go).
void WipeString(QString& text);

} // namespace qm
