#pragma once
// The 31-bit linear congruential generator shared by the cipher, key generation and seed proposals.
// Every user owns its state word and is handed the multiplier and addend (the settings RndMul and
// RndAdd) by whoever started its run: nothing of the generator is process-wide, so runs with
// different parameters may go on side by side.

#include <cstdint>

namespace qm {

using RandomState = std::uint32_t;

// Built-in generator parameters: the defaults of the settings RndMul, RndAdd and RndSeed.
// This is the one place they are defined; the settings store and dialog take them from here.
inline constexpr std::uint32_t kDefaultRndMul = 1103515245u; // full period modulo 2^31 with the addend
inline constexpr std::uint32_t kDefaultRndAdd = 12345u;
inline constexpr std::uint32_t kDefaultRndSeed = 19660809u;

// The generator's multiplier and addend; a default-made value holds the built-in ones.
struct RandomParameters {
    std::uint32_t multiplier = kDefaultRndMul;
    std::uint32_t addend = kDefaultRndAdd;

    friend bool operator==(const RandomParameters&, const RandomParameters&) = default;
};

inline constexpr RandomParameters kBuiltInParameters{};

// Advances the state by one step and returns the new state (0 .. 2^31 - 1).
std::uint32_t NextRandom(RandomState& state, RandomParameters parameters);

// Advances the state by one step and scales it to 0 .. n - 1, rounding to nearest
// (MulDiv(state, n, 2^31 - 1)); a result of n wraps to 0. n >= 1.
std::int32_t RandomBelow(RandomState& state, std::int32_t n, RandomParameters parameters);

} // namespace qm
