// Runs the key check on many keys of fresh system random data and counts how often a test calls
// one suspect or bad (the false-alarm rate), and the share of failed FIPS 140-2 blocks.
// Usage: key-check-false-alarms KEYS BYTES

#include "keygen/KeyCheck.h"
#include "platform/SystemRandom.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const long keys = std::atol(argv[1]);
    const auto bytes = static_cast<std::size_t>(std::atoll(argv[2]));
    std::vector<std::uint8_t> key(bytes);
    std::array<long, qm::kCheckTestCount> alarms{};
    long notGood = 0;
    long long blocks = 0;
    long long failedBlocks = 0;
    for (long k = 0; k < keys; ++k) {
        if (!qm::FillSystemRandom(key.data(), key.size()))
            return 1;
        qm::KeyCheckResult result;
        qm::CheckKeyBytes(key.data(), key.size(), result);
        notGood += result.overall != qm::Grade::Good;
        for (std::size_t t = 0; t < qm::kCheckTestCount; ++t)
            alarms[t] += result.grades[t] == qm::Grade::Suspect || result.grades[t] == qm::Grade::Bad;
        blocks += result.fips.blocks;
        failedBlocks += result.fips.failed;
    }
    std::printf("%ld keys of %zu bytes: %ld not graded good\n", keys, bytes, notGood);
    std::printf("alarms per test (entropy, chi-square, mean, pi, serial, FIPS, repeats, rnd:, 0xFF):");
    for (long a : alarms)
        std::printf(" %ld", a);
    std::printf("\nFIPS 140-2: %lld of %lld blocks failed (%.5f %%)\n", failedBlocks, blocks,
                100.0 * static_cast<double>(failedBlocks) / static_cast<double>(blocks));
    return 0;
}
