#pragma once
// Encryption straight into an ASCII-6-bit cipher text file and back: the binary cipher file of
// EncryptFile, laid out as ASCII-6-bit text, with no marker of its own.

#include "engine/Authenticated.h"
#include "engine/BlockProgress.h"
#include "engine/KeyRecord.h"
#include "engine/PadFault.h"
#include "engine/Random.h"

#include <string>
#include <string_view>

namespace qm {

// Same arguments, effects on the key and fault as EncryptFile. The binary
// cipher file passes through a temporary file "~qmka<n>", which is removed in every case.
// Refused before anything is written when the output names the input itself. progress sees both
// passes (cipher and text) as one rise; a stop asked for through it leaves no output behind.
bool CryptFileArmored(Direction direction, bool consume, std::string_view password, RandomParameters generator,
                      const std::string& inputPath, const std::string& outputPath, KeyRecord& key,
                      const BlockProgress& progress = {}, PadFault* fault = nullptr, std::int64_t inputLimit = -1,
                      std::uint64_t* cipherDigest = nullptr);

// The same in the authenticated form (engine/Authenticated.h): the ASCII-6-bit text of the binary
// authenticated file, which starts with "QuillmarkAuthedA". Decrypting verifies the tag before the
// output appears and before any pad is overwritten; failure says why (TagMismatch: wrong
// password or changed text; NotAuthenticated: the text holds the plain form).
bool CryptFileArmoredAuthenticated(Direction direction, bool consume, std::string_view password,
                                   RandomParameters generator, const std::string& inputPath,
                                   const std::string& outputPath, KeyRecord& key, const BlockProgress& progress = {},
                                   AuthFailure* failure = nullptr, std::int64_t inputLimit = -1,
                                   std::uint64_t* cipherDigest = nullptr);

// Decrypts an ASCII-6-bit cipher file of either form, told by the bytes its text starts with
// (DecryptFileEitherForm); authenticated says which form it was.
// inputLimit: as for DecryptFileEitherForm, in bytes of the data the text decodes to.
bool DecryptFileArmoredEitherForm(bool consume, std::string_view password, RandomParameters generator,
                                  const std::string& inputPath, const std::string& outputPath, KeyRecord& key,
                                  const BlockProgress& progress = {}, AuthFailure* failure = nullptr,
                                  bool* authenticated = nullptr, std::int64_t inputLimit = -1);

// True when the ASCII-6-bit text file starts like the authenticated form (IsAuthenticatedForm of
// the bytes its first characters decode to); false when it cannot be read.
bool IsAuthenticatedArmoredFile(const std::string& path);

} // namespace qm
