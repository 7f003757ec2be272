#pragma once
// The figures of the well-known `ent` program (entropy, chi-square, arithmetic mean, Monte Carlo
// value of pi, serial correlation), computed from the bytes the same way, so that a user can
// compare the key check with `ent KEYFILE`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qm {

struct EntFigures {
    std::int64_t bytes = 0;
    double entropy = 0;                      // bits per byte
    double chiSquare = 0;                    // of the 256 byte counts against an even spread
    double chiSquareUpper = 1;               // P(a random file exceeds chiSquare): ent's "would exceed" percent / 100
    double mean = 0;                         // arithmetic mean of the byte values
    std::int64_t piPoints = 0;               // Monte Carlo points (6 bytes each)
    std::int64_t piInside = 0;               // points inside the quarter circle
    double pi = 0;                           // 4 * inside / points
    std::optional<double> serialCorrelation; // empty when every byte is equal (ent: "undefined")
};

// Takes the bytes in order, in pieces of any size.
class EntAccumulator {
public:
    void add(const std::uint8_t* data, std::size_t size);
    EntFigures finish() const;

private:
    std::array<std::uint64_t, 256> m_counts{};
    std::uint64_t m_total = 0;
    // Sum of the products of neighbouring bytes; ent closes the ring with last * first.
    std::uint64_t m_neighbourProducts = 0;
    std::uint8_t m_first = 0;
    std::uint8_t m_last = 0;
    std::array<std::uint8_t, 6> m_point{};
    std::size_t m_pointFill = 0;
    std::int64_t m_piPoints = 0;
    std::int64_t m_piInside = 0;
};

// ent's own report of the figures, line for line in its wording and precision (without its
// compression line), for comparison with the program's output.
std::string FormatEntReport(const EntFigures& figures);

} // namespace qm
