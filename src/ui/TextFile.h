#pragma once
// Text files of the editor as raw bytes: no character-set conversion, no change of line ends.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The file's first maxBytes bytes (all of them when it is shorter); size receives the file's
// whole length (0 when it does not open). Nothing when the file cannot be opened or read.
// Reading stops at the limit so that a huge file is never held in memory whole.
std::optional<std::string> ReadTextFile(const std::string& path, std::int64_t& size, std::int64_t maxBytes);

// Replaces the file with one holding bytes (owner-only), only once all of them are written;
// true then. On failure an existing file stays as it was.
bool WriteTextFile(const std::string& path, std::string_view bytes);

} // namespace qm
