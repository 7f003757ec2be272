#pragma once
// Output file names of the file commands: encrypting or encoding appends a suffix; decrypting or
// decoding strips it and marks the restored file with a prefix in front of its base name.
// Paths split on both '\' and '/', so names behave the same on every platform.

#include "platform/PathLimit.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// name + suffix, or nothing when that would exceed kMaxPath.
std::optional<std::string> AppendSuffix(std::string_view name, std::string_view suffix);

// name without a trailing suffix (letters A-Z compared without case); unchanged when it does not
// end in the suffix or the suffix is empty.
std::string StripSuffix(std::string_view name, std::string_view suffix);

// Drive, directory, prefix, base name and extension of input after StripSuffix, or nothing when the
// result would exceed kMaxPath.
std::optional<std::string> MakeDecodedName(std::string_view input, std::string_view prefix, std::string_view suffix);

// File-dialog mask for all files ending in suffix: "*" + suffix.
std::string MakeSuffixMask(std::string_view suffix);

// File-dialog filter of one entry: "description (*suffix)|*suffix|".
std::string MakeSuffixFilter(std::string_view description, std::string_view suffix);

} // namespace qm
