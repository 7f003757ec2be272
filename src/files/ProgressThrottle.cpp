/*
 * Decides when a throttled progress update is due, and turns byte counts into percentages.
 */
#include "files/ProgressThrottle.h"

#include <algorithm>

namespace qm {

bool ProgressThrottle::due()
{
    const auto now = std::chrono::steady_clock::now();
    if (m_started && now - m_last < m_interval)
        return false;
    m_started = true;
    m_last = now;
    return true;
}

int PercentDone(std::int64_t done, std::int64_t total)
{
    if (total <= 0)
        return 100;
    // Clamped, then truncated: 999 of 1000 gives 99, and 1500 of 1000 gives 100.
    const double share = static_cast<double>(std::clamp<std::int64_t>(done, 0, total)) / static_cast<double>(total);
    return static_cast<int>(share * 100.0);
}

} // namespace qm
