#pragma once
// The key check's thresholds, in one place so that the README's table and the grades agree.

#include <cstdint>

namespace qm {

// A statistic whose probability on random data falls below this is suspect, below the next bad.
inline constexpr double kSuspectProbability = 1e-4;
inline constexpr double kBadProbability = 1e-9;

// Share of 20 000-bit blocks of fresh random data that fail at least one FIPS 140-2 test:
// bench/simulate-key-check measured 0.0787 % of 70 million blocks (standard error 0.0003 %).
// Failures are judged against this rate; a rate taken higher would let a faulty source that
// fails half as many blocks again pass unseen.
inline constexpr double kFipsBlockFailureRate = 0.0008;

// Shortest inputs that a test grades.
inline constexpr std::int64_t kMinBytesForCounts = 2560;  // 10 expected per byte value
inline constexpr std::int64_t kMinBytesForMoments = 1000; // mean and serial correlation
inline constexpr std::int64_t kMinPiPoints = 1000;        // 6000 bytes
inline constexpr std::int64_t kMinBytesForRepeats = 64;

// Runs of 0xFF bytes: spent pad. On random data a run of 8 has odds of 2^-64 per position.
inline constexpr std::int64_t kSuspectFfRunBytes = 8;
inline constexpr std::int64_t kSpentRunBytes = 16;

} // namespace qm
