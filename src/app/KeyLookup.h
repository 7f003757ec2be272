#pragma once
// Finds a key file in the key history by what it names, not by how its path is spelled.

#include "app/Settings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

// The pad position reached (`consumed`) of the history entry that names the same file as path;
// empty when the key is not in the history.
std::optional<std::uint32_t> ConsumedOfKey(const Settings& settings, const std::string& path);

} // namespace qm
