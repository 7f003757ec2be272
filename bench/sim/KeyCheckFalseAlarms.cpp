// Runs the key check on many keys of fresh system random data and counts how often a test calls
// one suspect or bad (the false-alarm rate), and the share of failed FIPS 140-2 blocks. The keys
// are shared out among threads, one per processor.
// Usage: key-check-false-alarms KEYS BYTES

#include "keygen/KeyCheck.h"
#include "platform/SystemRandom.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Counts for one worker thread; each thread writes only its own slot, and main sums the slots
// after joining.
struct Tally {
    long keys = 0;
    long suspect = 0; // keys whose verdict is suspect
    long bad = 0;     // keys whose verdict is bad
    // One counter per check test; a key adds one for each test that grades it suspect or bad, so
    // these sums can exceed suspect plus bad.
    std::array<long, qm::kCheckTestCount> alarms{};
    long long blocks = 0;
    long long failedBlocks = 0;
    // Set when the system random source fails; main then prints nothing and returns 1.
    bool randomFailed = false;

    void add(const Tally& other)
    {
        keys += other.keys;
        suspect += other.suspect;
        bad += other.bad;
        for (std::size_t t = 0; t < alarms.size(); ++t)
            alarms[t] += other.alarms[t];
        blocks += other.blocks;
        failedBlocks += other.failedBlocks;
        // OR-ed so that a failure in any one thread marks the total.
        randomFailed = randomFailed || other.randomFailed;
    }
};

Tally checkKeys(long keys, std::size_t bytes)
{
    Tally tally;
    // One buffer, reused and fully refilled for every key.
    std::vector<std::uint8_t> key(bytes);
    for (long k = 0; k < keys; ++k) {
        if (!qm::FillSystemRandom(key.data(), key.size())) {
            tally.randomFailed = true;
            // Stops early: the tally holds only the keys checked before the failure.
            return tally;
        }
        qm::KeyCheckResult result;
        qm::CheckKeyBytes(key.data(), key.size(), qm::kBuiltInParameters, result);
        ++tally.keys;
        // The comparison adds 1 or 0.
        tally.suspect += result.overall == qm::Grade::Suspect;
        tally.bad += result.overall == qm::Grade::Bad;
        for (std::size_t t = 0; t < qm::kCheckTestCount; ++t)
            tally.alarms[t] += result.grades[t] == qm::Grade::Suspect || result.grades[t] == qm::Grade::Bad;
        tally.blocks += result.fips.blocks;
        tally.failedBlocks += result.fips.failed;
    }
    return tally;
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong argument count returns 2, apart from the 1 of a random failure.
    if (argc != 3)
        return 2;
    const long keys = std::atol(argv[1]);
    const auto bytes = static_cast<std::size_t>(std::atoll(argv[2]));
    // hardware_concurrency may return 0; max keeps at least one thread.
    const long threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Tally> tallies(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (long t = 0; t < threads; ++t) {
        // The remainder goes one key each to the first threads: 10 keys on 4 threads gives 3, 3,
        // 2, 2.
        const long share = keys / threads + (t < keys % threads ? 1 : 0);
        workers.emplace_back(
            [&tallies, t, share, bytes] { tallies[static_cast<std::size_t>(t)] = checkKeys(share, bytes); });
    }
    Tally total;
    for (long t = 0; t < threads; ++t) {
        // Joining first ensures that thread has finished writing its slot before it is added.
        workers[static_cast<std::size_t>(t)].join();
        total.add(tallies[static_cast<std::size_t>(t)]);
    }
    if (total.randomFailed)
        return 1;
    std::printf("%ld keys of %zu bytes: %ld not graded good (%ld suspect, %ld bad), %.3f %%\n", total.keys, bytes,
                total.suspect + total.bad, total.suspect, total.bad,
                100.0 * static_cast<double>(total.suspect + total.bad) / static_cast<double>(total.keys));
    std::printf("alarms per test (entropy, chi-square, mean, pi, serial, FIPS, repeats, rnd:, 0xFF):");
    // Printed in test order, one count per check test.
    for (long a : total.alarms)
        std::printf(" %ld", a);
    std::printf("\nFIPS 140-2: %lld of %lld blocks failed (%.5f %%)\n", total.failedBlocks, total.blocks,
                100.0 * static_cast<double>(total.failedBlocks) / static_cast<double>(total.blocks));
    return 0;
}
