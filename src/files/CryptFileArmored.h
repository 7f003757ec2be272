#pragma once
// Encryption straight into an ASCII-6-bit cipher text file and back: the binary cipher file of
// EncryptFile, laid out as ASCII-6-bit text, with no marker of its own.

#include "engine/BlockProgress.h"
#include "engine/KeyRecord.h"
#include "engine/PadFault.h"

#include <string>
#include <string_view>

namespace qm {

// Same arguments, effects on the key and fault as EncryptFile (mode 1 encrypts, 0 decrypts). The binary
// cipher file passes through a temporary file "~qmka<n>", which is removed in every case.
// Refused before anything is written when the output names the input itself. progress sees both
// passes (cipher and text) as one rise; a stop asked for through it leaves no output behind.
bool CryptFileArmored(int mode, int consume, std::string_view password, const std::string& inputPath,
                      const std::string& outputPath, KeyRecord& key, const BlockProgress& progress = {},
                      PadFault* fault = nullptr, std::int64_t inputLimit = -1);

} // namespace qm
