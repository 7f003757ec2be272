#pragma once
// Small helpers shared by the key generation tests.

#include "engine/Random.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qmtest {

// The first count results of RandomBelow(state, 256) from seed, as bytes.
inline std::vector<std::uint8_t> randomRun(qm::RandomState seed, std::size_t count,
                                           qm::RandomParameters parameters = qm::kBuiltInParameters)
{
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(qm::RandomBelow(seed, 256, parameters));
    return bytes;
}

// A sink that keeps what project makes of every report and asks to stop at report number stopAt
// (counted from 1; 0 never stops).
template <class Record, class Copy>
struct Recorder {
    explicit Recorder(std::function<Copy(const Record&)> projection) : project(std::move(projection)) {}
    std::function<Copy(const Record&)> project;
    std::size_t stopAt = 0;
    std::vector<Copy> reports;
    std::function<bool(const Record&)> sink()
    {
        return [this](const Record& r) {
            reports.push_back(project(r));
            return reports.size() == stopAt;
        };
    }
};

} // namespace qmtest
