#pragma once
// Number formatting for the key generator's texts. Independent of the process locale, so a
// German desktop locale cannot turn "1.5" into "1,5".

#include <string>

namespace qm {

// Like printf("%*.*f", width, precision, value) in the "C" locale.
std::string FormatFixed(double value, int precision, int width = 0);

// 100 * done / total for the progress texts; an empty total counts as complete.
double ProgressPercent(double done, double total);

} // namespace qm
