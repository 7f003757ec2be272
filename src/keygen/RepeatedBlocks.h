#pragma once
// Finds regions of a key that occur twice (a copied region, a source added or a file included
// twice), at any offsets. A rolling hash over the last 32 bytes picks anchor positions by content
// alone (about one in 128), so both copies of a region get anchors at the same places; anchors
// whose hashes agree are then compared byte for byte. A region of R bytes repeated holds an anchor
// with odds of about 1 - (127/128)^(R - 31): near certainty from a kilobyte on. Data without an
// anchor for long gets one by distance, which finds the repeats of a ramp or a short pattern.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

inline constexpr std::size_t kRepeatBlockBytes = 32;

struct RepeatFinding {
    std::int64_t repeats = 0; // confirmed repeated blocks (of at most 256 compared pairs)
    std::int64_t first = -1;  // offsets of the first confirmed pair, from the start of the bytes
    std::int64_t second = -1;
};

class RepeatedBlockFinder {
public:
    // totalBytes: how many bytes will come, to keep the anchor table small for long keys.
    explicit RepeatedBlockFinder(std::int64_t totalBytes);

    void add(const std::uint8_t* data, std::size_t size);

    // Reads kRepeatBlockBytes bytes at an offset (counted like the offsets above); false on failure.
    using BlockReader = std::function<bool(std::int64_t offset, std::uint8_t* block)>;
    RepeatFinding finish(const BlockReader& read);

private:
    void anchor(std::uint64_t hash, std::int64_t end);
    void sortByHash();

    struct Anchor {
        std::uint64_t hash;
        std::int64_t end; // offset just behind the hashed bytes
    };
    std::vector<Anchor> m_anchors;
    std::uint64_t m_hash = 0;
    std::int64_t m_position = 0;
    std::int64_t m_lastAnchor = -1;
    int m_shift = 57;                   // an anchor where the hash's top bits (from here up) are zero
    std::uint64_t m_below = 1ull << 57; // the same: an anchor where the hash is below 2^m_shift
    std::int64_t m_dueDistance = 4096;  // bytes without an anchor after which one is set
};

} // namespace qm
