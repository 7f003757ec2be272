#pragma once
// How far an encryption will move its key, known before it starts: the position is saved ahead
// of the output, so that sudden death while the output is written cannot leave cipher data whose
// pad the next start would hand out again.

#include "engine/KeyRecord.h"

#include <cstdint>

namespace qm {

// Pad bytes that encrypting a file of inputSize bytes reads: one window per started block of
// 8192 bytes and one more for the read that finds the input's end.
std::int64_t FilePadReservation(std::int64_t inputSize);

// Pad bytes that encrypting a buffer of length bytes reads: one window of the buffer's length.
std::int64_t BufferPadReservation(std::int64_t length);

// The same for the authenticated form (engine/Authenticated.h), whose tag key is the 32 pad bytes
// right after the data's. A file: as FilePadReservation, whose last window already holds them.
std::int64_t AuthenticatedFilePadReservation(std::int64_t inputSize);
// A buffer: its length plus the 32.
std::int64_t AuthenticatedBufferPadReservation(std::int64_t length);

// The key's consumed after padBytes more pad bytes, saturating as the engine records it.
std::uint32_t ReservedConsumed(std::uint32_t consumed, std::int64_t padBytes);

// After a run the user stopped: the key stays at the reserved position, as saved, although the run
// read less. A position once reserved is never given back: its pad may already be spent.
void KeepPadReservation(KeyRecord& key, std::uint32_t reserved);

} // namespace qm
