#pragma once
// The progress window of a batch whose files run side by side: each worker notes how far its
// file is, and the calling thread shows the batch's share done and the names of the files in
// work, and hears the user's stop.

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
    BatchProgress(BatchUi& ui, Str fileText, const std::vector<std::int64_t>& weights);

    // Calling thread: the file is in work now, shown by name; no longer in work (done or not).
    void begin(std::size_t index, const std::string& name);
    void end(std::size_t index);

    // Worker: the per-block function of the file's work. Notes its progress and returns true
    // once stop is set, so that the work ends within a block.
    BlockProgress function(std::size_t index, const std::atomic<bool>& stop);

    // Calling thread: shows the batch's share and, when they changed, the files in work; true
    // once the user asked to stop.
    bool show();

    // At most this many names are listed; the rest are counted.
    static constexpr std::size_t kNamesShown = 3;

private:
    struct Slot {
        std::atomic<std::int64_t> done{0};
        std::atomic<std::int64_t> total{0};
    };

    BatchUi& m_ui;
    Str m_fileText;
    std::vector<std::int64_t> m_weights;
    std::unique_ptr<Slot[]> m_slots;
    std::vector<std::pair<std::size_t, std::string>> m_inWork; // in the batch's order
    std::int64_t m_total = 0;
    std::int64_t m_ended = 0; // weight of the files no longer in work
    bool m_namesChanged = false;
};

} // namespace qm
