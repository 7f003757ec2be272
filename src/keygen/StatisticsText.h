#pragma once
// The texts of the two statistics message boxes, shared by the desktop program and the command line.

#include "keygen/KeyStatistics.h"

#include <string>

namespace qm {

// The data record: N, XMin .. T, one line each, labels separated from the values by a tab.
std::string FormatDataStatistics(const KeyStatistics& data);

// The histogram record: N, Min, Max, Sum, Sum^2, Mean, Std, Var.
std::string FormatHistogramStatistics(const KeyStatistics& histogram);

} // namespace qm
