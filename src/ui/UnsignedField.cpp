/*
 * Turns the text of a key-generator number field into an unsigned 32-bit value and builds such
 * fields; ParseUnsignedField gives 0 wherever ReadUnsignedField gives nothing.
 */
#include "ui/UnsignedField.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <limits>

namespace qm {

std::optional<std::uint32_t> ReadUnsignedField(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Checking each character first leaves only plain digits, so a sign or a hex prefix gives
    // nothing.
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // The 64-bit parse lets values above 4294967295 be refused here rather than wrap.
    const qulonglong value = trimmed.toULongLong(&ok, 10);
    if (!ok || value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::uint32_t ParseUnsignedField(const QString& text)
{
    return ReadUnsignedField(text).value_or(0);
}

QLineEdit* MakeUnsignedField(std::uint32_t value, bool digitsOnly, QWidget* parent)
{
    auto* field = new QLineEdit(QString::number(value), parent);
    field->setMinimumWidth(120);
    if (digitsOnly) {
        auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field);
        field->setValidator(validator);
    }
    return field;
}

} // namespace qm
