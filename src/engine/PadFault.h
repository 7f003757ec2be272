#pragma once
// Why an encryption refused to go on: the pad it would need is not fresh pad. Callers turn it
// into a message; the engine itself shows nothing.

#include <cstdint>

namespace qm {

// Encryptions start below this position: the header's offset is read as a signed word, and an
// offset with bit 31 set has always meant "from the pad's start", which is used pad.
inline constexpr std::uint32_t kPadStartLimit = 0x80000000u;

// A run of this many 0xFF bytes is spent pad: consumption overwrites what it read with 0xFF, and
// random pad shows such a run at a given position with odds of 2^-256.
inline constexpr std::int64_t kSpentRunLength = 32;

struct PadFault {
    enum class Kind {
        None,
        StartBeyondLimit, // the key's position is at kPadStartLimit or beyond
        PadEnded,         // the data needs pad beyond the key file's end (it would wrap into used pad)
        PadShrank,        // the key file is shorter than its position, or shrank while it was read
        PadSpent,         // a run of kSpentRunLength or more 0xFF bytes in the pad the data would use
        InputGrew,        // the input is larger than the pad reserved for it (position: the size reserved for)
    };
    Kind kind = Kind::None;
    std::int64_t position = 0; // the pad position the fault was found at

    explicit operator bool() const { return kind != Kind::None; }
    bool operator==(const PadFault&) const = default;
};

} // namespace qm
