#pragma once
// Shortcuts for the generator's hot loop, each equal to the plain steps bit for bit:
// jumping k steps at once (the state after k steps is A_k * s + C_k modulo 2^31), and scaling a
// state to a power-of-two range without the 64-bit division of RandomBelow.

#include "engine/Random.h"

#include <cstdint>

namespace qm {

// s -> multiplier * s + addend, modulo 2^32; masking the result to 31 bits gives the state.
// Reducing modulo 2^31 only once at the end is exact, as 2^31 divides 2^32.
struct AffineStep {
    std::uint32_t multiplier = 1;
    std::uint32_t addend = 0;

    std::uint32_t apply(std::uint32_t state) const { return (multiplier * state + addend) & 0x7FFFFFFFu; }
    // This step followed by next.
    AffineStep then(AffineStep next) const
    {
        return {next.multiplier * multiplier, next.multiplier * addend + next.addend};
    }
};

// k generator steps as one, by repeated squaring.
inline AffineStep JumpOf(RandomParameters p, std::uint64_t k)
{
    AffineStep result;
    AffineStep power{p.multiplier, p.addend};
    for (; k != 0; k >>= 1) {
        if (k & 1)
            result = result.then(power);
        power = power.then(power);
    }
    return result;
}

// The first kMaxSteps jumps, for drawing several steps ahead of one state at once.
struct RandomJump {
    static constexpr int kMaxSteps = 32;
    AffineStep by[kMaxSteps + 1];

    explicit RandomJump(RandomParameters p)
    {
        const AffineStep one{p.multiplier, p.addend};
        for (int k = 1; k <= kMaxSteps; ++k)
            by[k] = by[k - 1].then(one);
    }

    // The state after k steps (0 <= k <= kMaxSteps), as k calls of NextRandom would leave it.
    std::uint32_t after(std::uint32_t state, int k) const { return by[k].apply(state); }
};

// RandomBelow's scaling of a state s < 2^31 to n = 2^Bits: round(s * n / (2^31 - 1)), with n folded
// to 0. With s = hi * 2^(31-Bits) + lo, s * n = hi * (2^31 - 1) + y - (2^30 - 1) where
// y = hi + lo * n + 2^30 - 1 < 2 (2^31 - 1), so the quotient is hi plus one exactly when y reaches
// 2^31 - 1, which bit 31 of y + 1 tells. All in 32 bits, no division; T may be a vector type.
template <int Bits, typename T>
inline T ScaleToPowerOfTwo(T s)
{
    static_assert(Bits >= 0 && Bits <= 8, "the bound above assumes a small range");
    const T hi = s >> (31 - Bits);
    const T lo = s & ((1u << (31 - Bits)) - 1);
    const T carry = (hi + (lo << Bits) + 0x40000000u) >> 31;
    return (hi + carry) & ((1u << Bits) - 1);
}

} // namespace qm
