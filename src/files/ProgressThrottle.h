#pragma once
// Lets per-block progress through to the screen now and then: a clock reading per block is all
// that the blocks in between cost, yet the window repaints and sees a cancel within a moment.

#include <chrono>
#include <cstdint>

namespace qm {

class ProgressThrottle {
public:
    static constexpr std::chrono::milliseconds kInterval{50};

    explicit ProgressThrottle(std::chrono::milliseconds interval = kInterval) : m_interval(interval) {}

    // True for the first call after a restart, then once the interval has passed since the last true.
    bool due();
    // The next due() is true: a new file shows its start at once.
    void restart() { m_started = false; }

private:
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_last{};
    bool m_started = false;
};

// done of total as a whole percentage from 0 to 100; an empty total counts as complete.
int PercentDone(std::int64_t done, std::int64_t total);

} // namespace qm
