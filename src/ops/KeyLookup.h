#pragma once
// Where the unused part of a key file begins, as far as this user's programs know.

#include "app/Settings.h"

#include <cstdint>
#include <string>

namespace qm {

// The highest pad position that the key history (entries naming the same file as path) or the
// user's record of pad positions holds for the file; 0 for a key never used.
std::int64_t UnusedKeyStart(const Settings& settings, const std::string& path);

} // namespace qm
