#pragma once
// The prefix and suffixes that name outputs only ever rename a file beside its input. A path
// separator in one would send outputs into another folder: a planted DecodePrefix of "../x"
// writes the plaintext elsewhere.

#include "files/BatchUi.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// True when text holds "/" or "\".
bool HoldsPathSeparator(std::string_view text);

// The first of DecodePrefix, CipherSuffix and AsciiSuffix that holds a path separator, as
// `Name = "value"`, or nothing when all are usable.
std::optional<std::string> NamingSettingWithSeparator(const BatchSettings& settings);

// Before a file command starts: when a naming setting holds a path separator, says which and
// returns true; the command then stops before anything is chosen or written.
bool RefuseNamingWithSeparator(const BatchSettings& settings, BatchUi& ui);

} // namespace qm
