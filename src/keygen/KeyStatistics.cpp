#include "keygen/KeyStatistics.h"

#include "platform/BinaryFile.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm {

namespace {

constexpr std::size_t kBlockSize = 8192;

// One definition of the arithmetic for both the public array form and the byte blocks of a key
// file, so that both give the same sums to the last bit. xAt(i) and yAt(i) give the i-th values.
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

void accumulateBlock(const std::uint8_t* bytes, std::size_t length, std::int64_t firstPosition, KeyStatistics& r)
{
    accumulate<true>(
        static_cast<std::int64_t>(length), [&](std::int64_t i) { return static_cast<double>(firstPosition + i); },
        [&](std::int64_t i) { return static_cast<double>(bytes[i]); }, r);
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
        accumulate<true>(n, xAt, [ys](std::int64_t i) { return ys[i]; }, record);
    else
        accumulate<false>(n, xAt, [](std::int64_t) { return 0.0; }, record);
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
    data = KeyStatistics{};
    BinaryFile file(keyPath, BinaryFile::Mode::Read);
    if (!file.isOpen())
        return false;
    const std::int64_t size = file.size();
    std::array<std::uint8_t, kBlockSize> block;
    for (std::int64_t k = 0; size >= 0;) {
        const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(size - k, 0, kBlockSize));
        const std::size_t got = file.read(block.data(), wanted);
        if (got == 0)
            break;
        accumulateBlock(block.data(), got, k, data);
        for (std::size_t i = 0; i < got; ++i)
            ++counts[block[i]];
        k += static_cast<std::int64_t>(got);
        if (got < wanted)
            break;
    }
    file.close();
    FinishStatistics(data);
    if (histogram)
        finishHistogram(counts, *histogram);
    return true;
}

} // namespace qm
