#include "keygen/KeyStatistics.h"

#include "platform/BinaryFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qm {

namespace {

// The sums take the bytes in file order whatever the read size; large reads keep the system calls
// out of the time.
constexpr std::size_t kReadSize = 1 << 20;

// The series form: every term in order. The key file's form below must give the same sums to the
// last bit (checked by the tests). xAt(i) and yAt(i) give the i-th values.
template <bool withY, class XAt, class YAt>
void accumulate(std::int64_t n, XAt xAt, YAt yAt, KeyStatistics& r)
{
    if (r.N == 0) {
        r.XMin = r.XMax = xAt(0);
        if constexpr (withY)
            r.YMin = r.YMax = yAt(0);
    }
    // Each sum takes its terms in order, as in separate passes over x and y.
    for (std::int64_t i = 0; i < n; ++i) {
        const double x = xAt(i);
        if (x < r.XMin)
            r.XMin = x;
        if (x > r.XMax)
            r.XMax = x;
        r.XSum += x;
        r.XXSum += x * x;
        if constexpr (withY) {
            const double y = yAt(i);
            if (y < r.YMin)
                r.YMin = y;
            if (y > r.YMax)
                r.YMax = y;
            r.YSum += y;
            r.YYSum += y * y;
            r.XYSum += x * y;
        }
    }
    r.N += n;
}

// The sums over x (the byte's position) need the bytes in file order, rounding as they go, and
// take them so: the same terms in the same order as the series form. x counts up exactly in a
// double (below 2^53).
struct PositionSums {
    double x = 0;
    double xx = 0;
    double xy = 0;
};

// Kept out of line: inlined, the sums stayed in memory and each addition waited on a store.
[[gnu::noinline]] PositionSums accumulatePositions(const std::uint8_t* bytes, std::size_t length,
                                                   std::int64_t firstPosition, PositionSums s)
{
    double xSum = s.x;
    double xxSum = s.xx;
    double xySum = s.xy;
    double x = static_cast<double>(firstPosition);
    for (std::size_t i = 0; i < length; ++i, x += 1.0) {
        xSum += x;
        xxSum += x * x;
        xySum += x * static_cast<double>(bytes[i]);
    }
    return {xSum, xxSum, xySum};
}

// Everything else follows from the byte counts: the extremes do not depend on the order, and the
// sums of y and y * y are whole numbers below 2^53 at every step (up to 128 GiB of key), where
// adding doubles is exact in any order.
void finishFromCounts(const std::array<std::uint64_t, 256>& counts, const PositionSums& sums, std::int64_t n,
                      KeyStatistics& r)
{
    r = KeyStatistics{};
    if (n == 0)
        return;
    r.N = n;
    r.XMin = 0;
    r.XMax = static_cast<double>(n - 1);
    r.XSum = sums.x;
    r.XXSum = sums.xx;
    r.XYSum = sums.xy;
    std::uint64_t ySum = 0;
    std::uint64_t yySum = 0;
    bool seen = false;
    for (std::uint64_t v = 0; v < counts.size(); ++v) {
        if (counts[v] == 0)
            continue;
        if (!seen)
            r.YMin = static_cast<double>(v);
        seen = true;
        r.YMax = static_cast<double>(v);
        ySum += v * counts[v];
        yySum += v * v * counts[v];
    }
    r.YSum = static_cast<double>(ySum);
    r.YYSum = static_cast<double>(yySum);
}

void finishHistogram(const std::array<std::uint64_t, 256>& counts, KeyStatistics& histogram)
{
    std::array<double, 256> values;
    for (std::size_t v = 0; v < counts.size(); ++v)
        values[v] = static_cast<double>(counts[v]);
    histogram = KeyStatistics{};
    AccumulateStatistics(static_cast<std::int64_t>(values.size()), values.data(), nullptr, histogram);
    FinishStatistics(histogram);
}

} // namespace

std::int64_t AccumulateStatistics(std::int64_t n, const double* xs, const double* ys, KeyStatistics& record)
{
    if (n < 1 || !xs)
        return 0;
    const auto xAt = [xs](std::int64_t i) { return xs[i]; };
    if (ys)
        accumulate<true>(
            n, xAt, [ys](std::int64_t i) { return ys[i]; }, record);
    else
        accumulate<false>(
            n, xAt, [](std::int64_t) { return 0.0; }, record);
    return n;
}

std::int64_t FinishStatistics(KeyStatistics& r)
{
    const std::int64_t count = r.N;
    if (count == 0)
        return 0;
    const double n = static_cast<double>(count);
    r.XM = r.XSum / n;
    r.YM = r.YSum / n;
    if (count >= 2) {
        r.VarX = std::max(0.0, r.XXSum - r.XSum * r.XSum / n) / (n - 1);
        r.VarY = std::max(0.0, r.YYSum - r.YSum * r.YSum / n) / (n - 1);
        r.StdX = std::sqrt(r.VarX);
        r.StdY = std::sqrt(r.VarY);
        r.Kov = (r.XYSum - r.XSum * r.YSum / n) / (n - 1);
    }
    if (r.VarX != 0) {
        r.M = r.Kov / r.VarX;
        r.T = (r.YSum - r.M * r.XSum) / n;
    }
    if (r.StdX * r.StdY != 0)
        r.Korr = r.Kov / (r.StdX * r.StdY);
    return count;
}

bool CollectKeyStatistics(const std::string& keyPath, KeyStatistics& data, KeyStatistics* histogram)
{
    std::array<std::uint64_t, 256> counts{}; // 64 bits: no count of a huge key saturates
    PositionSums sums;
    std::int64_t n = 0;
    BinaryFile file(keyPath, BinaryFile::Mode::Read);
    if (!file.isOpen()) {
        data = KeyStatistics{};
        return false;
    }
    const std::int64_t size = file.size();
    std::vector<std::uint8_t> block(kReadSize);
    while (size >= 0) {
        const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(size - n, 0, kReadSize));
        const std::size_t got = file.read(block.data(), wanted);
        if (got == 0)
            break;
        sums = accumulatePositions(block.data(), got, n, sums);
        for (std::size_t i = 0; i < got; ++i)
            ++counts[block[i]];
        n += static_cast<std::int64_t>(got);
        if (got < wanted)
            break;
    }
    finishFromCounts(counts, sums, n, data);
    file.close();
    FinishStatistics(data);
    if (histogram)
        finishHistogram(counts, *histogram);
    return true;
}

} // namespace qm
