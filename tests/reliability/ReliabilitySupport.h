#pragma once
// Shared helpers of the reliability tests: patterned files, a key on disk, and the checks that
// every failing operation must pass.

#include "engine/KeyRecord.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qmtest {

using Bytes = std::vector<std::uint8_t>;

// Bytes that differ from 0xFF and from their neighbours, so spent pad bytes stand out.
inline Bytes Pattern(std::size_t size, unsigned salt)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 37 + salt) % 251);
    return bytes;
}

inline qm::KeyRecord WriteKeyFile(const std::string& path, const Bytes& pad, std::uint32_t consumed)
{
    writeFile(path, pad);
    qm::KeyRecord key;
    key.writable = 1;
    key.consumed = consumed;
    key.size = static_cast<std::uint32_t>(pad.size());
    key.path = path;
    return key;
}

} // namespace qmtest
