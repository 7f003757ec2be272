#pragma once
// The two complete operations that every command runs: a whole file or one memory buffer,
// encrypted (mode 1) or decrypted (mode 0) through one cipher context.

#include "engine/KeyRecord.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Block size of file encryption and the pad window size used per block.
inline constexpr std::int32_t kCipherBlock = 8192;

// password: the password's bytes (Windows-1252), without terminator.
// When encrypting, key.consumed advances past the pad read (also after a failure once the pad was opened).
bool EncryptFile(int mode, int consume, std::string_view password, const std::string& inputPath,
                 const std::string& outputPath, KeyRecord& key);

// Returns the number of bytes written to output (length + 4 encrypting, length - 4 decrypting) or -1.
// output must not overlap input.
std::int32_t EncryptBuffer(int mode, int consume, std::string_view password, std::int32_t length,
                           const std::uint8_t* input, std::uint8_t* output, KeyRecord& key);

} // namespace qm
