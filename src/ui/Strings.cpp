/*
 * Turns the German table entries into QString and fills in one placeholder.
 */
#include "ui/Strings.h"

namespace qm {

QString Text(Str id)
{
    const char* text = GermanText(id);
    return text ? QString::fromUtf8(text) : QString();
}

QString Text(Str id, const QString& argument)
{
    QString text = Text(id);
    // Only the first "%s" is replaced; a text without one comes back unchanged.
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, argument);
    return text;
}

} // namespace qm
