// The per-byte cipher, the hot loop of every encryption. Each byte takes 2n + 9 generator steps,
// but none of them depends on the data: the draws of a run of bytes are computed ahead, eight
// steps of one state at a time (the state k steps on is A_k * s + C_k), scaled without division,
// and only then is the data passed through the bit exchanges (by table) and the substitution
// table, without branches. The output is the same as drawing one step after the other.

#include "engine/Cipher.h"
#include "engine/Lanes.h"
#include "engine/RandomJump.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qm {

namespace {

// Bytes per run of precomputed draws; the draw tables stay well inside the first-level cache.
constexpr int kRun = 128;
// At most four transpositions per byte, three more read beyond, drawn 32 at a time.
constexpr int kSwapDraws = 4 * kRun + 32;

// Draws are packed four to a 32-bit lane and stored; the byte order makes them come out in order.
static_assert(std::endian::native == std::endian::little, "draw packing assumes little-endian lanes");

// RandomBelow's scaling to 2^Bits of eight states at once (see ScaleToPowerOfTwo).
template <int Bits>
inline __attribute__((always_inline)) void ScaleLanes(Lanes& s)
{
    const Lanes hi = s >> (31 - Bits);
    const Lanes lo = s & ((1u << (31 - Bits)) - 1);
    const Lanes carry = (hi + (lo << Bits) + 0x40000000u) >> 31;
    s = (hi + carry) & ((1u << Bits) - 1);
}

// Steps 1..32 of a state in four groups of eight lanes, lane k of group g holding step 4k + g + 1,
// so that four byte-sized draws packed into one 32-bit lane land in step order in memory.
// next() moves every lane 32 steps on; four independent groups keep the multiplier busy
// instead of waiting on one chain.
struct LaneStepper {
    static constexpr int kSteps = 32;
    Lanes group[4];
    Lanes multiplier;
    Lanes addend;

    LaneStepper(std::uint32_t state, const RandomJump& jump)
        : multiplier(Lanes{} + jump.by[kSteps].multiplier), addend(Lanes{} + jump.by[kSteps].addend)
    {
        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < 8; ++k)
                group[g][k] = jump.after(state, 4 * k + g + 1);
    }
    void next()
    {
        for (Lanes& lanes : group)
            lanes = (lanes * multiplier + addend) & 0x7FFFFFFFu;
    }
};

// Stores 32 draws below 256, group g holding steps g + 1, g + 5, ..., in step order.
inline __attribute__((always_inline)) void StoreDrawBytes(const Lanes (&drawn)[4], std::uint8_t* out)
{
    const Lanes packed = drawn[0] | drawn[1] << 8 | drawn[2] << 16 | drawn[3] << 24;
    std::memcpy(out, &packed, sizeof packed);
}

// Byte draws (range 256) of steps 1 .. count of a state, rounded up to a multiple of 32.
QM_DRAW_CLONES void DrawBytes(std::uint32_t state, int count, std::uint8_t* out, const RandomJump& jump)
{
    LaneStepper s(state, jump);
    for (int i = 0; i < count; i += LaneStepper::kSteps, s.next()) {
        Lanes drawn[4] = {s.group[0], s.group[1], s.group[2], s.group[3]};
        for (Lanes& lanes : drawn)
            ScaleLanes<8>(lanes);
        StoreDrawBytes(drawn, out + i);
    }
}

// Bit-number draws (range 8) of both swap states, steps 1 .. count, as pairs a * 8 + b,
// rounded up to a multiple of 32.
QM_DRAW_CLONES void DrawBitPairs(std::uint32_t stateA, std::uint32_t stateB, int count, std::uint8_t* out,
                                 const RandomJump& jump)
{
    LaneStepper a(stateA, jump);
    LaneStepper b(stateB, jump);
    for (int i = 0; i < count; i += LaneStepper::kSteps, a.next(), b.next()) {
        Lanes drawn[4];
        for (int g = 0; g < 4; ++g) {
            Lanes drawnA = a.group[g];
            Lanes drawnB = b.group[g];
            ScaleLanes<3>(drawnA);
            ScaleLanes<3>(drawnB);
            drawn[g] = drawnA << 3 | drawnB;
        }
        StoreDrawBytes(drawn, out + i);
    }
}

// kExchange[a * 8 + b][v]: v with bits a and b exchanged. Pair 0 (a = b = 0) changes nothing and
// stands in for the transpositions a byte does not use.
struct BitExchangeTable {
    std::uint8_t values[64][256];
};

constexpr BitExchangeTable MakeBitExchangeTable()
{
    BitExchangeTable t{};
    for (unsigned pair = 0; pair < 64; ++pair)
        for (unsigned v = 0; v < 256; ++v) {
            const unsigned a = pair >> 3, b = pair & 7;
            const unsigned differ = ((v >> a) ^ (v >> b)) & 1u;
            t.values[pair][v] = static_cast<std::uint8_t>(v ^ (differ << a | differ << b));
        }
    return t;
}

constexpr BitExchangeTable kExchange = MakeBitExchangeTable();

// Which of the four pair bytes read for a byte are used, by its count of extra transpositions.
constexpr std::uint32_t kUsedPairs[4] = {0x000000FFu, 0x0000FFFFu, 0x00FFFFFFu, 0xFFFFFFFFu};

struct RunDraws {
    alignas(32) std::uint8_t mask[kRun];
    alignas(32) std::uint8_t pairs[kSwapDraws];
    alignas(32) std::uint8_t box[4][2 * kRun];
    std::uint8_t maskByte[kRun];
    std::uint32_t usedPairs[kRun];
    std::uint16_t firstPair[kRun]; // index of the byte's first swap draw
};

inline std::uint32_t Exchange(std::uint32_t v, std::uint32_t pairs, int k)
{
    return kExchange.values[(pairs >> (8 * k)) & 0xFF][v];
}

template <bool Encrypting>
void RunCipher(std::int32_t count, const std::uint8_t* input, std::uint8_t* output, CipherContext& c)
{
    const RandomParameters parameters = c.generator;
    const RandomJump jump(parameters);
    // Every jump a run needs, by its length: up to four swap steps or two box steps per byte.
    AffineStep jumpBy[4 * kRun + 1];
    const int longestJump = 4 * static_cast<int>(std::clamp<std::int32_t>(count, 0, kRun));
    const AffineStep step{parameters.multiplier, parameters.addend};
    for (int k = 1; k <= longestJump; ++k)
        jumpBy[k] = jumpBy[k - 1].then(step);
    std::uint8_t* const maskTable = c.maskTable;
    std::uint8_t* const sbox = c.sbox;
    std::uint8_t* const inverse = c.sboxInverse;
    const std::uint8_t* const window = c.window.get();
    std::uint32_t maskIndex = static_cast<std::uint32_t>(c.maskIndex) & 15;
    std::uint32_t countIndex = static_cast<std::uint32_t>(c.countIndex) & 63;

    // Exchanges sbox[p] and sbox[q]; p == q leaves both tables as they are. Enciphering reads
    // only sbox, so its inverse is rebuilt once at the end instead of after every exchange.
    auto exchange = [&](std::uint32_t p, std::uint32_t q) {
        const std::uint8_t x = sbox[p];
        const std::uint8_t y = sbox[q];
        sbox[p] = y;
        sbox[q] = x;
        if constexpr (!Encrypting) {
            inverse[x] = static_cast<std::uint8_t>(q);
            inverse[y] = static_cast<std::uint8_t>(p);
        }
    };

    RunDraws d;
    for (std::int32_t start = 0; start < count; start += kRun) {
        const int length = static_cast<int>(std::min<std::int32_t>(kRun, count - start));

        // The mask table's exchanges decide every byte's mask and transposition count.
        DrawBytes(c.maskState, length, d.mask, jump);
        c.maskState = jumpBy[length].apply(c.maskState);
        int swapSteps = 0;
        for (int i = 0; i < length; ++i) {
            const std::uint32_t extra = (maskTable[countIndex >> 2] >> (2 * (countIndex & 3))) & 3;
            d.usedPairs[i] = kUsedPairs[extra];
            d.maskByte[i] = maskTable[maskIndex];
            d.firstPair[i] = static_cast<std::uint16_t>(swapSteps);
            swapSteps += static_cast<int>(extra) + 1;
            const std::uint32_t r = d.mask[i];
            const std::uint8_t m = maskTable[r >> 4];
            maskTable[r >> 4] = maskTable[r & 15];
            maskTable[r & 15] = m;
            maskIndex = (maskIndex + 1) & 15;
            countIndex = (countIndex + 1) & 63;
        }

        // Four pairs are read from each byte's first on, whatever its count: draw three beyond.
        DrawBitPairs(c.swapStateA, c.swapStateB, swapSteps + 3, d.pairs, jump);
        c.swapStateA = jumpBy[swapSteps].apply(c.swapStateA);
        c.swapStateB = jumpBy[swapSteps].apply(c.swapStateB);

        for (int j = 0; j < 4; ++j) {
            DrawBytes(c.boxStates[j], 2 * length, d.box[j], jump);
            c.boxStates[j] = jumpBy[2 * length].apply(c.boxStates[j]);
        }

        const std::uint8_t* in = input + start;
        std::uint8_t* out = output + start;
        const std::uint8_t* pad = window + start;
        for (int i = 0; i < length; ++i) {
            std::uint32_t pairs;
            std::memcpy(&pairs, d.pairs + d.firstPair[i], sizeof pairs);
            pairs &= d.usedPairs[i];
            if constexpr (Encrypting) {
                std::uint32_t v = in[i] ^ d.maskByte[i] ^ pad[i];
                v = Exchange(v, pairs, 0);
                v = Exchange(v, pairs, 1);
                v = Exchange(v, pairs, 2);
                v = Exchange(v, pairs, 3);
                out[i] = sbox[v];
            } else {
                std::uint32_t u = inverse[in[i]];
                u = Exchange(u, pairs, 3);
                u = Exchange(u, pairs, 2);
                u = Exchange(u, pairs, 1);
                u = Exchange(u, pairs, 0);
                out[i] = static_cast<std::uint8_t>(u ^ pad[i] ^ d.maskByte[i]);
            }
            // Each box state gives two draws per byte; the four exchanges take them in this order.
            exchange(d.box[0][2 * i], d.box[3][2 * i]);
            exchange(d.box[1][2 * i], d.box[2][2 * i]);
            exchange(d.box[2][2 * i + 1], d.box[1][2 * i + 1]);
            exchange(d.box[3][2 * i + 1], d.box[0][2 * i + 1]);
        }
    }

    if (count <= 0)
        return;
    c.maskIndex = static_cast<std::int32_t>(maskIndex);
    c.countIndex = static_cast<std::int32_t>(countIndex);
    if constexpr (Encrypting) {
        for (int j = 0; j < 256; ++j)
            inverse[sbox[j]] = static_cast<std::uint8_t>(j);
    }
}

} // namespace

void CipherBytes(std::int32_t count, const std::uint8_t* input, std::uint8_t* output, CipherContext& context)
{
    if (context.direction == Direction::Encrypt)
        RunCipher<true>(count, input, output, context);
    else
        RunCipher<false>(count, input, output, context);
}

} // namespace qm
