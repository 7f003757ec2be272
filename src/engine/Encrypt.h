#pragma once
// The two complete operations that every command runs: a whole file or one memory buffer,
// encrypted or decrypted through one cipher context.

#include "engine/BlockProgress.h"
#include "engine/Direction.h"
#include "engine/KeyRecord.h"
#include "engine/PadFault.h"
#include "engine/Random.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Block size of file encryption and the pad window size used per block.
inline constexpr std::int32_t kCipherBlock = 8192;

// password: the password's bytes (Windows-1252), without terminator; generator: the multiplier
// and addend of the run's generator (the settings RndMul, RndAdd), part of the cipher like the password.
// When encrypting, key.consumed advances past the pad read (also after a failure once the pad was opened).
// Encrypting never uses pad twice: it fails instead of going on at the pad's start, at a key
// position of 2 GiB or beyond, and on spent pad; fault (when given) then says why, and is empty
// after any other outcome.
// Sizes are 64-bit: inputs of 2 GiB and more are processed like any other.
// progress gets the plaintext bytes done and the plaintext total after every block; a stop asked
// for through it fails the run like any error.
// Fails without opening anything for writing when outputPath names the input file itself or the
// input is missing or no regular file. The output is written through a SafeOutput: it appears,
// owner-only, only when the run succeeded; otherwise an existing file of its name stays as it was.
// inputLimit (when not negative): the input size that pad was reserved for (encrypting) or whose
// range went on record (decrypting). An input that is larger when opened, or grows while it is
// read, fails the run (fault InputGrew) and leaves no output: pad past the reservation may belong
// to another run, and pad past the record could serve a reply.
// cipherDigest (when given, encrypting): receives CipherDigest of the cipher data written (the
// bytes after the header), for the record of one's own messages.
bool EncryptFile(Direction direction, bool consume, std::string_view password, RandomParameters generator,
                 const std::string& inputPath, const std::string& outputPath, KeyRecord& key,
                 const BlockProgress& progress = {}, PadFault* fault = nullptr, std::int64_t inputLimit = -1,
                 std::uint64_t* cipherDigest = nullptr);

// The key offset that a cipher header decodes to with this password and these generator
// parameters. Decryption starts there; an offset at or beyond the key's size is what
// a wrong password or a wrong key gives for all but size/2^32 of the cases.
std::uint32_t HeaderKeyOffset(std::string_view password, RandomParameters generator, const std::uint8_t header[4]);

// Returns the number of bytes written to output (length + 4 encrypting, length - 4 decrypting) or -1.
// output must not overlap input. fault as for EncryptFile.
std::int32_t EncryptBuffer(Direction direction, bool consume, std::string_view password, RandomParameters generator,
                           std::int32_t length, const std::uint8_t* input, std::uint8_t* output, KeyRecord& key,
                           PadFault* fault = nullptr);

} // namespace qm
