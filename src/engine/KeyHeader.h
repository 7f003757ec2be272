#pragma once
// The four-byte key-offset header at the start of all encrypted data: the key offset at which
// the encryption began, folded with the password digest and bit-permuted by two
// password-dependent sequences, so that it says nothing without the password.

#include "engine/Md5.h"
#include "engine/Random.h"

#include <cstdint>

namespace qm {

// h[i mod 4] ^= digest[i] for i = 0..15; its own inverse.
void FoldDigest(std::uint8_t h[4], const Md5Digest& digest);

// The header states and the generator's parameters are those of the run's cipher context.
void EncodeKeyHeader(std::uint32_t offset, const Md5Digest& digest, RandomState headerStateA, RandomState headerStateB,
                     RandomParameters generator, std::uint8_t header[4]);

std::uint32_t DecodeKeyHeader(const std::uint8_t header[4], const Md5Digest& digest, RandomState headerStateA,
                              RandomState headerStateB, RandomParameters generator);

} // namespace qm
