#pragma once
// The FIPS 140-2 statistical tests (monobit, poker, runs, long run) on every whole block of
// 20 000 bits (2500 bytes), bits taken from the most significant bit of each byte first.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm {

inline constexpr std::size_t kFipsBlockBytes = 2500;

struct FipsBlockResult {
    int setBits = 0;              // monobit: ones among the 20 000 bits
    double pokerStatistic = 0;    // of the 5000 nibbles
    std::array<int, 6> oneRuns{}; // runs of ones of length 1 .. 5 and 6 or more
    std::array<int, 6> zeroRuns{};
    bool monobit = true;
    bool poker = true;
    bool runs = true;
    bool longRun = true;
    bool passed() const { return monobit && poker && runs && longRun; }
};

// One block of exactly kFipsBlockBytes bytes.
FipsBlockResult TestFipsBlock(const std::uint8_t* block);

struct FipsCounts {
    std::int64_t blocks = 0;
    std::int64_t failed = 0; // blocks that failed at least one test
    std::int64_t monobit = 0;
    std::int64_t poker = 0;
    std::int64_t runs = 0;
    std::int64_t longRun = 0;
};

// Takes the bytes in order, in pieces of any size; a last partial block is not tested.
class FipsAccumulator {
public:
    void add(const std::uint8_t* data, std::size_t size);
    const FipsCounts& counts() const { return m_counts; }

private:
    void testBlock(const std::uint8_t* block);

    std::array<std::uint8_t, kFipsBlockBytes> m_partial{};
    std::size_t m_partialFill = 0;
    FipsCounts m_counts;
};

} // namespace qm
