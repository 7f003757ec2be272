/*
 * Turns a planned encryption's size into the pad it will read, so the key position can be saved
 * before any output exists. A stopped run then keeps that saved position through
 * KeepPadReservation.
 */
#include "ops/PadReservation.h"

#include "engine/Authenticated.h"
#include "engine/Encrypt.h"

#include <algorithm>
#include <limits>

namespace qm {

std::int64_t FilePadReservation(std::int64_t inputSize)
{
    // Negative sizes count as empty. An input of 0 gives 0 blocks and 1 window, and one of
    // kCipherBlock + 1 gives 2 blocks and 3 windows.
    const std::int64_t blocks = (std::max<std::int64_t>(inputSize, 0) + kCipherBlock - 1) / kCipherBlock;
    return (blocks + 1) * kCipherBlock;
}

std::int64_t BufferPadReservation(std::int64_t length)
{
    return std::max<std::int64_t>(length, 0);
}

std::int64_t AuthenticatedFilePadReservation(std::int64_t inputSize)
{
    // The windows reach at least one whole window past the data: room for the tag key.
    static_assert(kAuthKeyPadSize <= kCipherBlock);
    return FilePadReservation(inputSize);
}

std::int64_t AuthenticatedBufferPadReservation(std::int64_t length)
{
    return BufferPadReservation(length) + kAuthKeyPadSize;
}

std::uint32_t ReservedConsumed(std::uint32_t consumed, std::int64_t padBytes)
{
    constexpr std::int64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    // Clamping keeps a negative padBytes from going below 0 and a large total from wrapping past
    // the 32-bit maximum.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{consumed} + padBytes, 0, kLargest));
}

void KeepPadReservation(KeyRecord& key, std::uint32_t reserved)
{
    // max keeps a position the run already passed from being lowered.
    key.consumed = std::max(key.consumed, reserved);
}

} // namespace qm
