#pragma once

#include <string>

namespace qm {

// True when both paths name the same existing file (also through "." / ".." or links),
// or are the same text. Used to refuse writing an output over its own input.
bool SameFile(const std::string& a, const std::string& b);

} // namespace qm
