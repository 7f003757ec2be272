#pragma once
// Small text helpers of the INI layer.

#include <string>
#include <string_view>

namespace qm {

// Without leading and trailing blanks and tabs.
std::string_view TrimBlanks(std::string_view text);

// Equal without regard to ASCII letter case, as profile sections and keys compare.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

bool HoldsLineBreak(std::string_view text);

} // namespace qm
