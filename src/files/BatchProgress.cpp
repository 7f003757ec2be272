/*
 * Weighs each file by its byte size, at least 1. Files that ended count in full, and files still
 * in work count by the share their worker last reported. Each worker writes only its own slot's
 * atomic pair, through the function handed out for its index. The in-work list and the ended sum
 * belong to the calling thread alone: begin and end change them, and show reads them together with
 * the slots.
 */
#include "files/BatchProgress.h"

#include <algorithm>

namespace qm {

BatchProgress::BatchProgress(BatchUi& ui, const std::vector<std::int64_t>& weights)
    : m_ui(ui), m_slots(std::make_unique<Slot[]>(weights.size()))
{
    m_weights.reserve(weights.size());
    for (const std::int64_t weight : weights) {
        // An empty or unmeasured file weighs 1, so it still moves the bar when it ends: weights
        // {0, 300} become {1, 300}, total 301.
        m_weights.push_back(std::max<std::int64_t>(weight, 1));
        m_total += m_weights.back();
    }
}

void BatchProgress::begin(std::size_t index, const std::string& name)
{
    // Inserts before the first higher index, which keeps m_inWork sorted by index, so the names
    // shown follow the batch's order.
    const auto at =
        std::find_if(m_inWork.begin(), m_inWork.end(), [&](const auto& item) { return item.first > index; });
    m_inWork.insert(at, {index, name});
}

void BatchProgress::end(std::size_t index)
{
    const auto at =
        std::find_if(m_inWork.begin(), m_inWork.end(), [&](const auto& item) { return item.first == index; });
    // An index never begun, or ended twice, changes nothing, so no weight is added to m_ended
    // twice.
    if (at == m_inWork.end())
        return;
    m_inWork.erase(at);
    m_ended += m_weights[index];
}

BlockProgress BatchProgress::function(std::size_t index, const std::atomic<bool>& stop)
{
    Slot& slot = m_slots[index];
    // The function keeps references to the slot and to stop, so stop must outlive every call the
    // work makes.
    return [&slot, &stop](std::int64_t done, std::int64_t total) {
        slot.total.store(total, std::memory_order_relaxed);
        slot.done.store(done, std::memory_order_relaxed);
        return stop.load(std::memory_order_relaxed);
    };
}

bool BatchProgress::show()
{
    ProgressSnapshot snapshot;
    snapshot.inWork.reserve(m_inWork.size());
    // The files in work count with their share done; a share read while its worker writes the
    // pair may mix two reports, which only moves the bar by a block.
    double done = static_cast<double>(m_ended);
    for (const auto& [index, name] : m_inWork) {
        snapshot.inWork.push_back(name);
        const std::int64_t total = m_slots[index].total.load(std::memory_order_relaxed);
        // A report outside 0..total is held to it. While total is still 0 (no report yet) the file
        // adds nothing; weight 1000 with 250 of 500 done adds 500.
        const std::int64_t part =
            std::clamp<std::int64_t>(m_slots[index].done.load(std::memory_order_relaxed), 0, total);
        if (total > 0)
            done += static_cast<double>(m_weights[index]) * static_cast<double>(part) / static_cast<double>(total);
    }
    // Capped at m_total, so mixed reports never show more than the whole batch.
    snapshot.done = std::min(static_cast<std::int64_t>(done), m_total);
    snapshot.total = m_total;
    return m_ui.progress(snapshot);
}

} // namespace qm
