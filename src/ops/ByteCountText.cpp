#include "ops/ByteCountText.h"

#include <cstdio>

namespace qm {

namespace {

// "%4.1f" of value followed by unit, as the C library writes it.
std::string Scaled(double value, const char* unit)
{
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%4.1f %s", value, unit);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

std::string FormatByteCount(std::int64_t n)
{
    if (n < 1024)
        return std::to_string(n);
    if (n < 1048576)
        return Scaled(static_cast<double>(n) / 1024.0, "KB");
    return Scaled(static_cast<double>(n) / 1048576.0, "MB");
}

} // namespace qm
