#pragma once
// The password of a command: typed on the terminal without echo (twice when encrypting), or the
// first line of a file for scripts; then turned into Windows-1252 exactly as the desktop program
// turns a typed password, so the same password gives the same key in both.

#include "cli/SecretText.h"

#include <optional>
#include <string>

namespace qm {

// The desktop program's password field reads at most this many characters.
inline constexpr std::size_t kMaxPasswordLength = 254;

enum class PasswordEntry { Once, Twice };

// passwordFile: the --password-file option, or nothing for the terminal. False, with a message
// printed, when there is no terminal, the entries differ, the text is not representable or too
// long, or the reading was interrupted.
bool ReadPassword(const std::optional<std::string>& passwordFile, PasswordEntry entry, SecretText& password);

} // namespace qm
