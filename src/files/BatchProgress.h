#pragma once
// The progress of a batch whose files run side by side: each worker notes how far its file is,
// and the calling thread hands the port the batch's share done and the files in work, and hears
// the person's stop.

#include "engine/BlockProgress.h"
#include "files/BatchUi.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class BatchProgress {
public:
    // weights: one per file, its size in bytes; an empty file counts as one byte.
    BatchProgress(BatchUi& ui, const std::vector<std::int64_t>& weights);

    // Calling thread: the file is in work now; no longer in work (done or not).
    void begin(std::size_t index, const std::string& name);
    void end(std::size_t index);

    // Worker: the per-block function of the file's work. Notes its progress and returns true
    // once stop is set, so that the work ends within a block.
    BlockProgress function(std::size_t index, const std::atomic<bool>& stop);

    // Calling thread: shows the batch's share and the files in work; true once the person asked
    // to stop.
    bool show();

private:
    struct Slot {
        std::atomic<std::int64_t> done{0};
        std::atomic<std::int64_t> total{0};
    };

    BatchUi& m_ui;
    std::vector<std::int64_t> m_weights;
    std::unique_ptr<Slot[]> m_slots;
    std::vector<std::pair<std::size_t, std::string>> m_inWork; // in the batch's order
    std::int64_t m_total = 0;
    std::int64_t m_ended = 0; // weight of the files no longer in work
};

} // namespace qm
