#pragma once
// The cipher written out step by step, exactly as first built, with its own copy of every table
// and generator state: the oracle that the fast engine is compared against, in the tests and
// in the benchmarks.

#include "engine/Md5.h"
#include "engine/Random.h"

#include <cstdint>
#include <string_view>

namespace qmtest {

class LiteralCipher {
public:
    // mode 1 enciphers, 0 deciphers.
    LiteralCipher(int mode, std::string_view password, qm::RandomParameters parameters);

    // count bytes with window bytes window[0 .. count-1]; input and output may be the same.
    void cipherBytes(std::int32_t count, const std::uint8_t* input, std::uint8_t* output, const std::uint8_t* window);

    int mode = 0;
    qm::RandomParameters parameters;
    qm::Md5Digest digest = {};
    std::uint8_t maskTable[16] = {};
    qm::RandomState swapStateA = 0;
    qm::RandomState swapStateB = 0;
    qm::RandomState maskState = 0;
    qm::RandomState boxStates[4] = {};
    std::uint8_t sbox[256] = {};
    std::uint8_t sboxInverse[256] = {};
    std::int32_t maskIndex = 0;
    std::int32_t countIndex = 0;

private:
    void shuffleSbox();
    void exchangeSboxEntries(qm::RandomState& first, qm::RandomState& second);
};

} // namespace qmtest
