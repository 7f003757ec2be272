#pragma once
// The text form of the stored window rectangle: "left top width height".

#include <string_view>

#include "app/Settings.h"

namespace qm {

// Scans four decimal integers as "%d %d %d %d" does (blanks before each number, an optional
// sign, digits; numbers beyond 32 bits are clamped). True only when all four were read.
bool ScanWindowPos(std::string_view text, WindowRect& rect);

} // namespace qm
