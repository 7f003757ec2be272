/*
 * Parses the stored window rectangle text. Each of the four ScanInt calls takes its number off the
 * front of one shared view, so the next call starts where the last one stopped. The rectangle
 * changes only when all four calls succeed.
 */
#include "app/WindowPosText.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qm {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool ScanInt(std::string_view& text, std::int32_t& value)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return false;
    // The magnitude stops growing at 2^31, so it can never overflow. A negative sign keeps 2^31 as
    // INT32_MIN, while a positive value is cut to INT32_MAX. For example, "-99999999999" reads as
    // -2147483648.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        magnitude = std::min(kLimit, magnitude * 10 + (text.front() - '0'));
        text.remove_prefix(1);
    }
    const std::int64_t signedValue = negative ? -magnitude : std::min(magnitude, kLimit - 1);
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

} // namespace

bool ScanWindowPos(std::string_view text, WindowRect& rect)
{
    // Scanning into a local means a failure partway through leaves the caller's rect untouched.
    WindowRect scanned;
    if (ScanInt(text, scanned.left) && ScanInt(text, scanned.top) && ScanInt(text, scanned.width) &&
        ScanInt(text, scanned.height)) {
        rect = scanned;
        return true;
    }
    return false;
}

} // namespace qm
