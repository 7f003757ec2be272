#pragma once
// The cipher context derived from a password, and the per-byte cipher that runs through it.
// Calling order of a run: InitCipherContext, OpenPad, then per block FillPadWindow and
// CipherBytes, and always CloseCipherContext last (Pad.h).

#include "engine/Direction.h"
#include "engine/KeyRecord.h"
#include "engine/Md5.h"
#include "engine/PadFault.h"
#include "engine/Random.h"
#include "engine/RunBuffers.h"
#include "platform/BinaryFile.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string_view>

namespace qm {

struct CipherContext {
    Direction direction = Direction::Decrypt;
    bool consume = false; // while pad bytes are overwritten as they are read
    // True when the pad was opened for update with the overwriting held back until ErasePad (data
    // whose pad may go only once it is verified).
    bool eraseLater = false;
    std::uint8_t header[4] = {};
    KeyRecord* key = nullptr;
    RandomParameters generator; // the run's multiplier and addend, for every draw it makes
    Md5Digest digest = {};
    std::uint8_t maskTable[16] = {}; // XOR masks; its 64 two-bit fields are transposition counts
    RandomState swapStateA = 0;
    RandomState swapStateB = 0;
    RandomState headerStateA = 0;
    RandomState headerStateB = 0;
    RandomState maskState = 0;
    RandomState boxStates[4] = {};
    std::uint8_t sbox[256] = {};
    std::uint8_t sboxInverse[256] = {};
    std::int64_t padOffset = 0; // file position of the next pad byte
    BinaryFile padFile;
    std::unique_ptr<std::uint8_t[]> window;
    std::int32_t windowSize = 0;
    std::int32_t maskIndex = 0;  // 0..15
    std::int32_t countIndex = 0; // 0..63

    // Where the key stood when the pad was opened, and how many pad bytes were read since:
    // closing an encryption records their sum, never a position wrapped back into used key.
    bool padOpened = false;
    std::uint32_t startConsumed = 0;
    std::int64_t padBytesRead = 0;

    // The pad file's length measured on the opened file. Encrypting, the window holds
    // windowFilled pad bytes read from windowPosition on (never wrapped), spentCarry counts the
    // 0xFF bytes that ended the pad used so far, and fault says why the run was refused.
    std::int64_t padSize = 0;
    std::int64_t windowPosition = 0;
    std::int32_t windowFilled = 0;
    std::int64_t spentCarry = 0;
    PadFault fault;

    // Read-ahead of pad bytes for small windows when nothing is overwritten: one system call
    // for many windows, never more than padNeed (when above 0: the pad bytes the run will read
    // at most, so a small file reads only its own windows). Absent otherwise.
    // A pad larger than a chunk has its next chunk read on another thread meanwhile.
    std::int64_t padNeed = 0;
    std::unique_ptr<ChunkBuffer> padAhead;
    std::unique_ptr<ChunkBuffer> padAheadNext;
    std::future<std::size_t> padAheadPending; // the next chunk, into padAheadNext
    std::int64_t padAheadRequested = 0;
    std::size_t padAheadSize = 0;
    std::size_t padAheadPosition = 0;
    std::size_t padAheadLength = 0;
    bool padAheadEnded = false;
};

// Builds the context from the password and the generator's parameters. False when the window
// cannot be allocated (also for a negative size); the tables are complete either way and the
// context must still be closed.
bool InitCipherContext(Direction direction, std::string_view password, RandomParameters generator, KeyRecord& key,
                       std::int32_t windowSize, CipherContext& context);

// Applies count bit exchanges first[k] <-> second[k] (bit numbers taken modulo 32) to value:
// ascending k for direction 1, descending for direction 0, so that 0 undoes 1.
std::uint32_t PermuteBits(int direction, std::uint32_t value, std::int32_t count, const std::uint8_t* first,
                          const std::uint8_t* second);

// Enciphers or deciphers (by context.direction) count bytes with window[0 .. count-1];
// count <= windowSize. input and output may be the same buffer.
void CipherBytes(std::int32_t count, const std::uint8_t* input, std::uint8_t* output, CipherContext& context);

// Wipes the password-derived state and the window; leaves the context empty.
void WipeCipherContext(CipherContext& context);

} // namespace qm
