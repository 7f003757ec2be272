/*
 * Computes ent's figures from a byte stream fed in pieces of any size. EntAccumulator::add keeps
 * running byte counts, the sum of neighbour products, the first and last byte, and the Monte Carlo
 * tallies. It carries an unfinished 6-byte point and the last byte from one piece to the next, so
 * the split of the stream does not change the result. finish derives the figures from these sums
 * without changing them, and FormatEntReport prints them in ent's wording.
 */
#include "keygen/EntFigures.h"

#include "keygen/Probability.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace qm {

namespace {

// A Monte Carlo point is two 24-bit coordinates; inside when x^2 + y^2 <= (2^24 - 1)^2.
constexpr std::uint64_t kCoordinateMax = (1u << 24) - 1;
constexpr std::uint64_t kRadiusSquared = kCoordinateMax * kCoordinateMax;

// Each coordinate is a big-endian 24-bit value, so x * x + y * y stays below 2^49 and fits 64
// bits.
bool insideCircle(const std::uint8_t* p)
{
    const std::uint64_t x = (std::uint64_t{p[0]} << 16) | (std::uint64_t{p[1]} << 8) | p[2];
    const std::uint64_t y = (std::uint64_t{p[3]} << 16) | (std::uint64_t{p[4]} << 8) | p[5];
    return x * x + y * y <= kRadiusSquared;
}

// Sum of data[k - 1] * data[k] for k = 1 .. size - 1. In pieces whose sum fits 32 bits (65536
// products of at most 255 * 255), in a plain loop the compiler can run on vector registers.
std::uint64_t neighbourProducts(const std::uint8_t* data, std::size_t size)
{
    // 65536 * 255 * 255 = 4 261 478 400, which is below 2^32 = 4 294 967 296, so the 32-bit piece
    // sum never wraps.
    constexpr std::size_t kPiece = 65536;
    std::uint64_t total = 0;
    for (std::size_t from = 1; from < size; from += kPiece) {
        const std::size_t to = std::min(size, from + kPiece);
        std::uint32_t sum = 0;
        for (std::size_t k = from; k < to; ++k)
            sum += static_cast<std::uint32_t>(data[k - 1]) * data[k];
        total += sum;
    }
    return total;
}

// Adds the byte values' counts. Four tables take turns, so that the increments of one do not wait
// for those of the others to be stored.
void countBytes(const std::uint8_t* data, std::size_t size, std::array<std::uint64_t, 256>& counts)
{
    // Each table takes every fourth byte, so a piece of 2^30 bytes leaves at most 2^28 counts in
    // one table.
    constexpr std::size_t kPiece = std::size_t{1} << 30; // each table's counts fit 32 bits
    for (std::size_t from = 0; from < size; from += kPiece) {
        const std::size_t to = std::min(size, from + kPiece);
        std::array<std::array<std::uint32_t, 256>, 4> tables{};
        std::size_t k = from;
        for (; k + 4 <= to; k += 4) {
            tables[0][data[k]]++;
            tables[1][data[k + 1]]++;
            tables[2][data[k + 2]]++;
            tables[3][data[k + 3]]++;
        }
        for (; k < to; ++k)
            tables[0][data[k]]++;
        for (int value = 0; value < 256; ++value)
            counts[value] += std::uint64_t{tables[0][value]} + tables[1][value] + tables[2][value] + tables[3][value];
    }
}

} // namespace

void EntAccumulator::add(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    // m_first is set only from the first nonempty piece; finish needs it to close the ring.
    if (m_total == 0)
        m_first = data[0];
    std::size_t i = 0;
    // Finish a point begun in the previous piece.
    for (; m_pointFill != 0 && i < size; ++i) {
        m_point[m_pointFill++] = data[i];
        if (m_pointFill == m_point.size()) {
            m_pointFill = 0;
            ++m_piPoints;
            m_piInside += insideCircle(m_point.data());
        }
    }
    const std::size_t wholePoints = (size - i) / 6;
    for (std::size_t k = 0; k < wholePoints; ++k)
        m_piInside += insideCircle(data + i + 6 * k);
    m_piPoints += static_cast<std::int64_t>(wholePoints);
    for (std::size_t k = i + 6 * wholePoints; k < size; ++k)
        m_point[m_pointFill++] = data[k];

    countBytes(data, size, m_counts);
    // The previous piece's last byte times this piece's first byte joins the two pieces' products;
    // the first piece has no predecessor.
    m_neighbourProducts += (m_total == 0 ? 0 : std::uint64_t{m_last} * data[0]) + neighbourProducts(data, size);
    m_last = data[size - 1];
    m_total += size;
}

EntFigures EntAccumulator::finish() const
{
    EntFigures f;
    f.bytes = static_cast<std::int64_t>(m_total);
    f.piPoints = m_piPoints;
    f.piInside = m_piInside;
    // With no bytes, chiSquareUpper keeps its default of 1 and serialCorrelation stays empty.
    if (m_total == 0)
        return f;
    const double n = static_cast<double>(m_total);
    const double expected = n / 256.0;
    double sum = 0;
    double squares = 0;
    for (int value = 0; value < 256; ++value) {
        const double count = static_cast<double>(m_counts[value]);
        const double difference = count - expected;
        f.chiSquare += difference * difference / expected;
        sum += value * count;
        squares += static_cast<double>(value) * value * count;
        if (count > 0) {
            const double p = count / n;
            // Values with a count of 0 are skipped: their term is 0, but 1 / p would be infinite.
            f.entropy += p * std::log2(1.0 / p);
        }
    }
    f.chiSquareUpper = ChiSquareUpperTail(f.chiSquare, 255);
    f.mean = sum / n;
    if (m_piPoints > 0)
        f.pi = 4.0 * static_cast<double>(m_piInside) / static_cast<double>(m_piPoints);
    // As ent forms it: (n * sum(b_i b_i+1) - (sum b)^2) / (n * sum(b^2) - (sum b)^2).
    const double products = static_cast<double>(m_neighbourProducts + std::uint64_t{m_last} * m_first);
    const double sumSquared = sum * sum;
    const double denominator = n * squares - sumSquared;
    if (denominator != 0)
        f.serialCorrelation = (n * products - sumSquared) / denominator;
    return f;
}

std::string FormatEntReport(const EntFigures& f)
{
    char text[1024];
    const double percent = f.chiSquareUpper * 100.0;
    char exceed[96];
    // The thresholds match ent's own wording for tails beyond 0.01 and 99.99 percent.
    if (f.chiSquareUpper < 0.0001)
        std::snprintf(exceed, sizeof exceed, "less than 0.01");
    else if (f.chiSquareUpper > 0.9999)
        std::snprintf(exceed, sizeof exceed, "more than than 99.99");
    else
        std::snprintf(exceed, sizeof exceed, "%1.2f", percent);
    char correlation[64];
    if (f.serialCorrelation)
        std::snprintf(correlation, sizeof correlation, "%1.6f (totally uncorrelated = 0.0)", *f.serialCorrelation);
    else
        std::snprintf(correlation, sizeof correlation, "undefined (all values equal!)");
    // The error is relative to π, in percent, regardless of the sign of the difference.
    const double piError = 100.0 * std::fabs(std::numbers::pi - f.pi) / std::numbers::pi;
    std::snprintf(text, sizeof text,
                  "Entropy = %f bits per byte.\n"
                  "Chi square distribution for %lld samples is %1.2f, and randomly\n"
                  "would exceed this value %s percent of the times.\n"
                  "Arithmetic mean value of data bytes is %1.4f (127.5 = random).\n"
                  "Monte Carlo value for Pi is %1.9f (error %1.2f percent).\n"
                  "Serial correlation coefficient is %s.\n",
                  f.entropy, static_cast<long long>(f.bytes), f.chiSquare, exceed, f.mean, f.pi, piError, correlation);
    return text;
}

} // namespace qm
