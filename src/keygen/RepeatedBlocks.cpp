#include "keygen/RepeatedBlocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace qm {

namespace {

// Fixed pseudo-random values for the rolling ("gear") hash: hash = hash * 4 + gear[byte], so each
// hash depends on exactly the last 32 bytes, the block that a repeat is confirmed by.
constexpr std::array<std::uint64_t, 256> makeGear()
{
    std::array<std::uint64_t, 256> gear{};
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (auto& g : gear) {
        x += 0x9E3779B97F4A7C15ull; // splitmix64
        std::uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        g = z ^ (z >> 31);
    }
    return gear;
}

constexpr std::array<std::uint64_t, 256> kGear = makeGear();

constexpr std::int64_t kWindow = static_cast<std::int64_t>(kRepeatBlockBytes);
constexpr std::int64_t kMinAnchorDistance = 32; // keeps constant data from anchoring every byte
// Random data gives an anchor within 32 times the mean distance with odds of 1 - e^-32. Data that
// gives none that long repeats few windows, like a ramp or a short pattern over and over: there an
// anchor is set for lack of one, at this distance, so that the repeats show at such anchors.
constexpr int kDueAnchorFactor = 32;
constexpr std::int64_t kAnchorBudget = std::int64_t{1} << 22;
// Pairs compared byte for byte at most: constant data gives millions, and one confirms the fault.
constexpr int kComparisonBudget = 256;

} // namespace

RepeatedBlockFinder::RepeatedBlockFinder(std::int64_t totalBytes)
{
    // One anchor per 128 bytes on random data, fewer for keys so long that the table would pass
    // its budget.
    int bits = 7;
    while (bits < 20 && (totalBytes >> bits) > kAnchorBudget)
        ++bits;
    m_shift = 64 - bits;
    m_below = std::uint64_t{1} << m_shift;
    m_dueDistance = std::int64_t{kDueAnchorFactor} << bits;
    m_anchors.reserve(static_cast<std::size_t>(std::min(kAnchorBudget, (totalBytes >> bits) * 2 + 16)));
}

void RepeatedBlockFinder::anchor(std::uint64_t hash, std::int64_t end)
{
    if (static_cast<std::int64_t>(m_anchors.size()) < kAnchorBudget)
        m_anchors.push_back({hash, end});
    m_lastAnchor = end;
}

void RepeatedBlockFinder::add(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t hash = m_hash;
    const std::uint64_t below = m_below;
    std::size_t i = 0;
    while (i < size) {
        // The byte at which an anchor is due for lack of one (or the end of the piece).
        const std::int64_t dueEnd = std::max(m_lastAnchor + m_dueDistance, kWindow);
        const auto due = static_cast<std::size_t>(std::clamp<std::int64_t>(
            dueEnd - 1 - m_position, static_cast<std::int64_t>(i), static_cast<std::int64_t>(size)));
        bool anchored = false;
        for (; i < due; ++i) {
            hash = (hash << 2) + kGear[data[i]];
            if (hash < below) [[unlikely]] {
                const std::int64_t end = m_position + static_cast<std::int64_t>(i) + 1;
                if (end >= kWindow && end - m_lastAnchor >= kMinAnchorDistance) {
                    anchor(hash, end);
                    anchored = true;
                    ++i;
                    break;
                }
            }
        }
        if (anchored || i == size)
            continue;
        hash = (hash << 2) + kGear[data[i]];
        anchor(hash, m_position + static_cast<std::int64_t>(i) + 1);
        ++i;
    }
    m_hash = hash;
    m_position += static_cast<std::int64_t>(size);
}

void RepeatedBlockFinder::sortByHash()
{
    // The bits below the anchor's zero top bits are evenly spread: a counting pass by the top ones
    // of them puts the anchors into buckets of a few each, in order; each is then sorted by itself.
    const int bucketBits = std::min(16, static_cast<int>(std::bit_width(m_anchors.size())) - 1);
    const int shift = m_shift - std::max(bucketBits, 0);
    const std::size_t buckets = std::size_t{1} << std::max(bucketBits, 0);
    // Anchors set for lack of one may have any hash: they go to the last bucket.
    auto bucketOf = [shift, buckets](const Anchor& a) { return std::min<std::size_t>(a.hash >> shift, buckets - 1); };
    std::vector<std::uint32_t> starts(buckets + 1);
    for (const Anchor& a : m_anchors)
        ++starts[bucketOf(a) + 1];
    for (std::size_t b = 1; b < starts.size(); ++b)
        starts[b] += starts[b - 1];
    std::vector<Anchor> sorted(m_anchors.size());
    std::vector<std::uint32_t> fill(starts.begin(), starts.end() - 1);
    for (const Anchor& a : m_anchors)
        sorted[fill[bucketOf(a)]++] = a;
    for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
        std::sort(sorted.begin() + starts[b], sorted.begin() + starts[b + 1],
                  [](const Anchor& x, const Anchor& y) { return x.hash != y.hash ? x.hash < y.hash : x.end < y.end; });
    }
    m_anchors = std::move(sorted);
}

RepeatFinding RepeatedBlockFinder::finish(const BlockReader& read)
{
    RepeatFinding finding;
    sortByHash();
    std::array<std::uint8_t, kRepeatBlockBytes> a{};
    std::array<std::uint8_t, kRepeatBlockBytes> b{};
    int comparisons = 0;
    for (std::size_t i = 1; i < m_anchors.size() && comparisons < kComparisonBudget; ++i) {
        const Anchor& earlier = m_anchors[i - 1];
        const Anchor& later = m_anchors[i];
        if (earlier.hash != later.hash)
            continue;
        // Equal hashes of the last 64 bytes: confirm with the last 32 bytes themselves.
        const std::int64_t at = earlier.end - static_cast<std::int64_t>(kRepeatBlockBytes);
        const std::int64_t again = later.end - static_cast<std::int64_t>(kRepeatBlockBytes);
        ++comparisons;
        if (!read(at, a.data()) || !read(again, b.data()) || a != b)
            continue;
        ++finding.repeats;
        if (finding.first < 0 || again < finding.second) {
            finding.first = at;
            finding.second = again;
        }
    }
    m_anchors.clear();
    m_anchors.shrink_to_fit();
    return finding;
}

} // namespace qm
