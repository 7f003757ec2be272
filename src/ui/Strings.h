#pragma once
// The texts of the user interface as the desktop shows them: the German wording of the one
// numbered table (texts/Texts.h), as QString.

#include "texts/Texts.h"

#include <QString>

namespace qm {

// The text of a string number, exactly as the program shows it.
QString Text(Str id);

// The text with its "%s" replaced by argument, as the formatted messages use it.
QString Text(Str id, const QString& argument);

} // namespace qm
