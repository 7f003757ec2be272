#pragma once
// Which way a cipher run goes. Encrypting spends pad from the key's position and writes the
// key-offset header; decrypting reads the position from the header.

#include <cstdint>

namespace qm {

enum class Direction : std::int32_t { Decrypt = 0, Encrypt = 1 };

} // namespace qm
