#pragma once
// Reproducible bytes from a fixed seed. They pass every statistical test of the key check, and
// being fixed they pass it every time: tests of anything but fresh system data never fail by chance.

#include <cstdint>
#include <random>
#include <vector>

namespace qmtest {

inline std::vector<std::uint8_t> SampleBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(generator());
    return bytes;
}

} // namespace qmtest
