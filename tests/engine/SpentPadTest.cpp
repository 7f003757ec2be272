#include "engine/SpentPad.h"
#include "engine/PadFault.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Where the first run of kSpentRunLength 0xFF bytes begins, looked for byte by byte.
std::optional<std::int64_t> NaiveFirstRun(const Bytes& pad)
{
    std::int64_t run = 0;
    for (std::size_t i = 0; i < pad.size(); ++i) {
        run = pad[i] == 0xFF ? run + 1 : 0;
        if (run == qm::kSpentRunLength)
            return static_cast<std::int64_t>(i) + 1 - run;
    }
    return std::nullopt;
}

// Random pad with runs of 0xFF around the threshold planted anywhere, handed over in pieces of
// random sizes (also empty and single bytes): the sampled search finds exactly the first run the
// byte-by-byte one finds, where pieces split it.
TEST(SpentPad, FindsExactlyTheRunsOfTheThresholdAcrossPieces)
{
    std::mt19937 random(20261216);
    for (int trial = 0; trial < 400; ++trial) {
        Bytes pad(1 + random() % 40000);
        for (auto& b : pad)
            b = static_cast<std::uint8_t>(random() % 256);
        const int runs = static_cast<int>(random() % 3);
        for (int r = 0; r < runs; ++r) {
            const std::size_t length = qm::kSpentRunLength - 3 + random() % 8;
            const std::size_t at = random() % pad.size();
            for (std::size_t i = at; i < std::min(pad.size(), at + length); ++i)
                pad[i] = 0xFF;
        }
        const std::optional<std::int64_t> expected = NaiveFirstRun(pad);

        std::optional<std::int64_t> found;
        std::int64_t carry = 0;
        for (std::size_t done = 0; done < pad.size() && !found;) {
            const std::size_t piece =
                std::min<std::size_t>(pad.size() - done, random() % 3 == 0 ? random() % 3 : random() % 9000);
            if (const auto run = qm::FindSpentRun(pad.data() + done, piece, carry))
                found = static_cast<std::int64_t>(done) + *run;
            done += piece;
        }
        ASSERT_EQ(found, expected) << "trial " << trial;
    }
}

} // namespace
