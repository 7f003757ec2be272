/*
 * Turns doubles into text with std::to_chars, which ignores the locale, and computes the progress
 * share in percent.
 */
#include "keygen/NumberText.h"

#include <charconv>
#include <cmath>

namespace qm {

std::string FormatFixed(double value, int precision, int width)
{
    std::string text;
    if (std::isnan(value)) {
        text = "nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else {
        char buffer[400]; // the longest double in fixed notation with a short fraction fits
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
        // If to_chars reports an error, the text stays empty before padding.
        text.assign(buffer, result.ec == std::errc() ? result.ptr : buffer);
    }
    // Leading spaces right-align short text; longer text is never cut.
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

double ProgressPercent(double done, double total)
{
    return total == 0 ? 100.0 : 100.0 * done / total;
}

} // namespace qm
