#pragma once
// The check before a decryption whether its password and key can be the right ones: the header
// of the cipher data must decode to an offset inside the key file. Encryption never starts at or
// beyond the key's end, so an offset out there means a wrong password or a wrong key (or an old
// file encrypted after its key had wrapped round), and decrypting would write garbage and, with
// consumption on, erase unused pad. It cannot see a wrong password whose offset happens to fall
// inside the key: for a key of size bytes that is the chance size/2^32.

#include "engine/KeyRecord.h"
#include "engine/Random.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// True when the header decodes to an offset inside the key file as it is on disk now and the
// dataLength bytes from there end inside the key too (a sender never runs past the key's end
// without going on at its start, which is reuse), or when that cannot be told (the key cannot be
// measured): the decryption itself then reports.
bool HeaderWithinKey(std::string_view password, RandomParameters generator, const std::uint8_t header[4],
                     const KeyRecord& key, std::int64_t dataLength = 0);

// Where the data of a cipher file, binary or ASCII-6-bit, in either form, lies in the key: the
// header's offset with this password and the number of data bytes (the authenticated form's
// marker, version and tag not counted).
struct CipherSpan {
    std::uint32_t offset = 0;
    std::int64_t dataLength = 0;
    bool authenticated = false;
    std::int64_t total = 0; // the bytes of the cipher data as measured (decoded, for the armored form)
    bool operator==(const CipherSpan&) const = default;
};

// Nothing when the file cannot be read or holds no whole header (its decryption fails by itself).
std::optional<CipherSpan> ReadCipherSpan(std::string_view password, RandomParameters generator, const std::string& path,
                                         bool armored);

// CipherDigest of the cipher data of the file as span (ReadCipherSpan) measured it: the data
// bytes after the header (or marker, version and header), without the tag. Nothing when the file
// cannot be read.
std::optional<std::uint64_t> CipherDataDigest(const std::string& path, bool armored, const CipherSpan& span);

// The plausibility check of a cipher file's span: true when it lies inside the key file as it is
// on disk now, or when the key cannot be measured.
bool SpanWithinKey(const CipherSpan& span, const KeyRecord& key);

// The plausibility check for a cipher file in either form; true when the file holds no whole
// header (its decryption fails by itself).
bool CipherFileWithinKey(std::string_view password, RandomParameters generator, const std::string& path, bool armored,
                         const KeyRecord& key);

} // namespace qm
