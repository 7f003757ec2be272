#pragma once
// MD5 of a password's bytes: the root of every table and generator state of the cipher.

#include <array>
#include <cstdint>
#include <string_view>

namespace qm {

using Md5Digest = std::array<std::uint8_t, 16>;

// Digest of the bytes as given (an empty view hashes zero bytes). False only if the library fails.
bool ComputeMd5(std::string_view bytes, Md5Digest& digest);

} // namespace qm
