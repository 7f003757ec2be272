#pragma once
// The number fields of the key generator's dialogs: unsigned 32-bit decimal values.

#include <QString>

#include <cstdint>
#include <optional>

class QLineEdit;
class QWidget;

namespace qm {

// The field's number when it is decimal digits only (blanks around them allowed) that fit
// 32 bits; nothing otherwise, an empty field included.
std::optional<std::uint32_t> ReadUnsignedField(const QString& text);

// The field's number: decimal digits only (blanks around them allowed) that fit 32 bits;
// anything else, an empty field included, gives 0.
std::uint32_t ParseUnsignedField(const QString& text);

// An edit showing value as an unsigned decimal number. digitsOnly refuses every other key.
QLineEdit* MakeUnsignedField(std::uint32_t value, bool digitsOnly, QWidget* parent);

} // namespace qm
