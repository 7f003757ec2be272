#include "files/FileProgress.h"

namespace qm {

namespace {

// The units of one pass in the folded progress: fine enough for any percentage shown.
constexpr std::int64_t kPassUnits = 1 << 20;

} // namespace

BlockProgress FileProgress::function()
{
    return [this](std::int64_t done, std::int64_t total) {
        if (!m_stopped) {
            m_snapshot.done = done;
            m_snapshot.total = total;
            m_stopped = m_ui.progress(m_snapshot);
        }
        return m_stopped;
    };
}

BlockProgress ProgressPass(const BlockProgress& whole, int index, int count)
{
    if (!whole)
        return {};
    return [whole, index, count](std::int64_t done, std::int64_t total) {
        const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
        const auto units = static_cast<std::int64_t>(share * kPassUnits);
        return whole(index * kPassUnits + units, count * kPassUnits);
    };
}

} // namespace qm
