#include "engine/SpentPad.h"

#include "engine/PadFault.h"

namespace qm {

namespace {

constexpr std::uint8_t kSpent = 0xFF;

} // namespace

std::optional<std::int64_t> FindSpentRun(const std::uint8_t* data, std::size_t count, std::int64_t& carry)
{
    const auto n = static_cast<std::int64_t>(count);
    // A run that began in earlier pieces and goes on here.
    if (carry > 0) {
        std::int64_t lead = 0;
        while (lead < n && data[lead] == kSpent)
            ++lead;
        if (carry + lead >= kSpentRunLength)
            return -carry;
        if (lead == n) {
            carry += n;
            return std::nullopt;
        }
    }
    // Any run of kSpentRunLength bytes inside the piece covers a multiple of kSpentRunLength, so
    // looking at those bytes only and measuring the run around a hit finds it, at a cost that
    // random pad does not notice.
    for (std::int64_t i = 0; i < n; i += kSpentRunLength) {
        if (data[i] != kSpent)
            continue;
        std::int64_t begin = i;
        while (begin > 0 && data[begin - 1] == kSpent)
            --begin;
        std::int64_t end = i + 1;
        while (end < n && data[end] == kSpent)
            ++end;
        const std::int64_t before = begin == 0 ? carry : 0;
        if (before + end - begin >= kSpentRunLength)
            return begin - before;
    }
    std::int64_t tail = 0;
    while (tail < n && data[n - 1 - tail] == kSpent)
        ++tail;
    carry = tail == n ? carry + n : tail;
    return std::nullopt;
}

} // namespace qm
