#pragma once
// The note after a batch, in the program's words.

#include "files/BatchSummary.h"

#include <QString>

namespace qm {

// The note's text, and its folder (empty when there is none), which may be shortened.
struct BatchNote {
    QString text;
    QString folder;
};

BatchNote BatchSummaryText(const BatchSummary& summary);

} // namespace qm
