#pragma once
// Runs the files of a batch on several worker threads while everything else stays on the calling
// thread: the steps before each file (names checked, questions asked, pad reserved) are taken in
// the batch's order when a worker becomes free, only the file's own work goes to a worker, and
// the steps after each file (messages, questions, deleting the source) are taken strictly in the
// batch's order. So the user port is only ever called from the calling thread, reservations are
// made in the order one worker would make them, and questions come one at a time for the file
// they concern.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace qm {

// How many workers a batch of count items gets: requested, or as many as the machine has cores
// when requested is 0; never more than count, never fewer than 1.
unsigned BatchWorkerCount(unsigned requested, std::size_t count);

// What an item's work tells the pipeline when it ends.
enum class WorkEnd {
    Settled,       // the steps after it will not stop the batch: further items may start meanwhile
    NeedsDecision, // they may (a failure, a refusal): no item starts until they were taken
};

// One item's work, run on a worker thread. stop turns true when the batch is being stopped; the
// work should then end soon (within a block), leaving no partial output.
using PipelineWork = std::function<WorkEnd(const std::atomic<bool>& stop)>;

enum class ItemStart {
    Run,  // work was set: it goes to a free worker
    Skip, // the item needs no work; its steps after come in order all the same, and may stop the batch
    End,  // no further item starts, this one neither; those in work run to their end as usual
};

struct PipelineSteps {
    // Calling thread, each item in order, once a worker is free (and no item awaits a decision).
    std::function<ItemStart(std::size_t index, PipelineWork& work)> before;
    // Calling thread, strictly in the items' order, after the item's work ended or it was skipped.
    // stopping: the batch is being stopped, so only bookkeeping is due (no questions). False stops
    // the batch: items still in work are told to stop, and their steps after follow with stopping.
    std::function<bool(std::size_t index, bool stopping)> after;
    // Calling thread, about every poll interval while items are in work; true stops the batch as
    // above. May be empty.
    std::function<bool()> idle;
    // Calling thread, just before the steps after of an item whose work threw, with what it threw:
    // that is the item's failure. No further item starts then; the items in work run to their
    // end, and their steps after follow as usual.
    std::function<void(std::size_t index, const std::string& cause)> thrown;
    // Calling thread, at most once an item: true when its step before will ask the person. Such an
    // item starts only after every earlier item's steps after, so that the person answers in the
    // batch's order. May be empty (no step before asks).
    std::function<bool(std::size_t index)> asksBefore;
};

inline constexpr std::chrono::milliseconds kPipelinePoll{50};

// Runs count items on workers threads (one: every work runs on the calling thread between its
// steps, exactly as a plain loop would, and idle is never called). Returns when every started
// item's steps after were taken: false when idle or a step after stopped the batch, or a work
// threw.
bool RunBatchPipeline(std::size_t count, unsigned workers, const PipelineSteps& steps,
                      std::chrono::milliseconds poll = kPipelinePoll);

} // namespace qm
