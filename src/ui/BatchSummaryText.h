#pragma once
// The note after a batch, in the program's words.

#include "files/BatchSummary.h"

#include <QString>

namespace qm {

QString BatchSummaryText(const BatchSummary& summary);

} // namespace qm
