#pragma once
// The authenticated form of cipher data: the cipher data as ever, wrapped in a marker and a
// version in front and a Poly1305 tag behind, so that any change is found before the plaintext
// is kept or any pad is erased.
//
//   offset     size  content
//   0          11    marker 90 2B 96 A5 A9 AD 24 E0 B6 A1 D7
//   11         1     version (1)
//   12         4     key-offset header (the key's consumed at the start, hidden with the password)
//   16         n     ciphertext: the same cipher and the same pad use as the plain form, plaintext
//                    byte j with pad byte o + j (o the header's offset)
//   16 + n     16    Poly1305 tag over bytes 0 .. 16 + n - 1
//
// The tag's key is the 32 pad bytes right after the data's: o + n .. o + n + 31. The receiver knows
// o from the header and n from the length (n = length - 32), so nothing more is stored. These
// bytes serve nothing else: the plain form's file encryption reads them into its last window
// without using them, and the next message starts behind them. As ASCII-6-bit text (armored
// files, the editor), the 12 bytes of marker and version always read "QuillmarkAuthedA".
//
// Pad: a message of n bytes needs n + 32 fresh pad bytes from its start, none of which wraps.
// Encrypting a buffer moves the key on by exactly n + 32; encrypting a file by the windows of
// the plain form ((ceil(n/8192) + 1) * 8192, less at the pad's end), which already hold the 32.
// Decrypting with consumption on overwrites o .. o + n + 31 with 0xFF, and only after the tag
// matched and the output is in place.
//
// For callers: reserve with AuthenticatedFilePadReservation / AuthenticatedBufferPadReservation
// (ops/PadReservation.h) and check the key's room for AuthenticatedPadNeed(n); a message
// starting at o occupies pad o .. o + n + 31 (the ledger's range of a decrypted message). On
// TagMismatch say "wrong password or changed data": nothing was written or erased, keep the
// source. On PadNotErased the output is good, but say that the key was not erased and keep the
// source. UnknownVersion needs a newer program. Plain data met by the EitherForm functions is
// unverified: tell the user when authentication was asked for.

#include "engine/BlockProgress.h"
#include "engine/Direction.h"
#include "engine/KeyRecord.h"
#include "engine/PadFault.h"
#include "engine/Random.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

inline constexpr std::uint8_t kAuthMarker[] = {0x90, 0x2B, 0x96, 0xA5, 0xA9, 0xAD, 0x24, 0xE0, 0xB6, 0xA1, 0xD7};
inline constexpr std::int64_t kAuthMarkerSize = sizeof kAuthMarker;
inline constexpr std::uint8_t kAuthVersion = 1;
inline constexpr std::int64_t kAuthHeaderOffset = kAuthMarkerSize + 1; // the key-offset header
inline constexpr std::int64_t kAuthPrefixSize = kAuthHeaderOffset + 4; // marker, version, header
inline constexpr std::int64_t kAuthTagSize = 16;
inline constexpr std::int64_t kAuthOverhead = kAuthPrefixSize + kAuthTagSize; // 32 bytes more than the plaintext
inline constexpr std::int64_t kAuthKeyPadSize = 32;                           // pad bytes of the tag's one-time key

// Why an operation in the authenticated form failed.
enum class AuthError {
    None,
    Failed,           // input, output, key file or memory failed, a stop was asked for, or pad was refused (pad)
    TagMismatch,      // the data is not what was encrypted with this password and key: wrong password,
                      // wrong key, or changed (also truncated or extended) data. Nothing was kept or erased.
    NotAuthenticated, // decrypting: the data is in the plain form (decrypt it with EncryptFile/EncryptBuffer)
    UnknownVersion,   // decrypting: the marker of a later version of this form; nothing was kept or erased
    PadNotErased,     // decrypting with consumption on: verified and the output is complete and in place,
                      // but overwriting its pad failed; the pad may still hold some of it
};

struct AuthFailure {
    AuthError error = AuthError::None;
    PadFault pad; // encrypting: why the pad was refused, as EncryptFile reports it
};

// True when data (its first bytes, at least kAuthMarkerSize when there are so many) starts like
// the authenticated form: the marker, also with up to 4 changed bits (a damaged marker must not
// let a changed message pass as plain cipher data), or, for data of 4 to 10 bytes, a piece of the
// marker (a truncated one). Plain cipher data looks so with a chance below 2^-66 (2^-32 for 4 to
// 10 bytes). Decryption in the authenticated form refuses anything but the exact marker as
// TagMismatch.
bool IsAuthenticatedForm(std::span<const std::uint8_t> data);

// The same for the start of a binary cipher file; false when it cannot be read.
bool IsAuthenticatedFile(const std::string& path);

// The key-offset header of cipher data of either form, given its first bytes (kAuthPrefixSize
// are enough): at offset 12 in the authenticated form, at 0 in the plain one. Null when the data
// holds no whole header.
const std::uint8_t* KeyHeaderOf(std::span<const std::uint8_t> start);

// Pad bytes that a message of dataLength bytes must find fresh from its start: the data's and
// the tag key's. Encryption refuses when they run past the key file's end.
inline std::int64_t AuthenticatedPadNeed(std::int64_t dataLength)
{
    return dataLength + kAuthKeyPadSize;
}

// Where the tag's key lies in the pad for a message starting at key offset start.
inline std::int64_t AuthenticatedKeyPosition(std::uint32_t start, std::int64_t dataLength)
{
    return std::int64_t{start} + dataLength;
}

// As EncryptBuffer, in the authenticated form. Encrypting: output needs length + 32 bytes; the
// key moves on by length + 32. Decrypting: output needs length - 32 bytes and receives the
// plaintext only when the tag matched; with consume on, the message's pad (length bytes from its
// start) is overwritten afterwards. Returns the bytes written or -1; failure says why.
std::int32_t EncryptBufferAuthenticated(Direction direction, bool consume, std::string_view password,
                                        RandomParameters generator, std::int32_t length, const std::uint8_t* input,
                                        std::uint8_t* output, KeyRecord& key, AuthFailure* failure = nullptr);

// As EncryptFile, in the authenticated form; streamed, memory does not grow with the file.
// Encrypting: the key moves on as with EncryptFile; refused (failure->pad) when the pad from the
// key's position cannot hold the data and the 32 key bytes. Decrypting: the output is written to a
// temporary beside it and renamed into place only when the tag matched; with consume on, the pad
// is overwritten only after that. On TagMismatch no output appears and no pad byte changes.
// cipherDigest: as for EncryptFile (the data between the prefix and the tag).
bool EncryptFileAuthenticated(Direction direction, bool consume, std::string_view password, RandomParameters generator,
                              const std::string& inputPath, const std::string& outputPath, KeyRecord& key,
                              const BlockProgress& progress = {}, AuthFailure* failure = nullptr,
                              std::int64_t inputLimit = -1, std::uint64_t* cipherDigest = nullptr);

// Decrypts a binary cipher file of either form, told by its start (IsAuthenticatedFile): the
// authenticated one with EncryptFileAuthenticated, the plain one with EncryptFile. authenticated
// (when given) says which form it was; plain data carries no proof that it is unchanged, and an
// attacker can turn authenticated data into plain data by cutting off marker and tag, so a caller
// that asked for authentication should tell the user when the data was plain.
// inputLimit (when not negative): the file's size when its range went on record; a larger file
// fails the run (fault InputGrew), so that no pad is read beyond what is on record.
bool DecryptFileEitherForm(bool consume, std::string_view password, RandomParameters generator,
                           const std::string& inputPath, const std::string& outputPath, KeyRecord& key,
                           const BlockProgress& progress = {}, AuthFailure* failure = nullptr,
                           bool* authenticated = nullptr, std::int64_t inputLimit = -1);

// The same for a buffer (length bytes of cipher data, output room for length - 4 bytes).
std::int32_t DecryptBufferEitherForm(bool consume, std::string_view password, RandomParameters generator,
                                     std::int32_t length, const std::uint8_t* input, std::uint8_t* output,
                                     KeyRecord& key, AuthFailure* failure = nullptr, bool* authenticated = nullptr);

} // namespace qm
