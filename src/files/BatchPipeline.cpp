#include "files/BatchPipeline.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qm {

namespace {

bool runInline(std::size_t count, const PipelineSteps& steps)
{
    const std::atomic<bool> neverStopped{false};
    for (std::size_t index = 0; index < count; ++index) {
        PipelineWork work;
        const ItemStart start = steps.before(index, work);
        if (start == ItemStart::End)
            return true;
        if (start == ItemStart::Run && work)
            work(neverStopped);
        if (!steps.after(index, false))
            return false;
    }
    return true;
}

// The worker threads and what passes between them and the calling thread.
class Workers {
public:
    explicit Workers(unsigned count)
    {
        m_threads.reserve(count);
        for (unsigned i = 0; i < count; ++i)
            m_threads.emplace_back([this] { serve(); });
    }
    ~Workers()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_jobReady.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    const std::atomic<bool>& stopFlag() const { return m_stop; }
    void stop() { m_stop.store(true); }

    void submit(std::size_t index, PipelineWork work)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back({index, std::move(work)});
        }
        m_jobReady.notify_one();
    }

    // Waits until a work ended or the time passed; the items whose work ended meanwhile.
    std::vector<std::pair<std::size_t, WorkEnd>> awaitEnds(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        m_workEnded.wait_for(lock, timeout, [this] { return !m_ended.empty(); });
        std::vector<std::pair<std::size_t, WorkEnd>> ended(m_ended.begin(), m_ended.end());
        m_ended.clear();
        return ended;
    }

private:
    struct Job {
        std::size_t index;
        PipelineWork work;
    };

    void serve()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_jobReady.wait(lock, [this] { return m_closing || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            WorkEnd end = WorkEnd::NeedsDecision;
            try {
                end = job.work(m_stop);
            } catch (...) {
                // Nothing may escape a thread; the item's own state still tells that it failed.
            }
            job.work = nullptr; // what the work held goes before the calling thread hears of its end
            {
                const std::lock_guard lock(m_mutex);
                m_ended.emplace_back(job.index, end);
            }
            m_workEnded.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_jobReady;
    std::condition_variable m_workEnded;
    std::deque<Job> m_jobs;
    std::vector<std::pair<std::size_t, WorkEnd>> m_ended;
    bool m_closing = false;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

enum class ItemState { Waiting, Running, Ended };

} // namespace

unsigned BatchWorkerCount(unsigned requested, std::size_t count)
{
    unsigned workers = requested;
    if (workers == 0)
        workers = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::clamp<std::size_t>(count, 1, workers));
}

bool RunBatchPipeline(std::size_t count, unsigned workers, const PipelineSteps& steps, std::chrono::milliseconds poll)
{
    workers = BatchWorkerCount(workers, count);
    if (workers <= 1)
        return runInline(count, steps);

    std::vector<ItemState> states(count, ItemState::Waiting);
    std::vector<WorkEnd> ends(count, WorkEnd::Settled);
    Workers pool(workers);
    std::size_t next = 0;      // the next item to start
    std::size_t nextAfter = 0; // the next item whose steps after are due
    unsigned running = 0;
    bool ended = false;    // a step before said End
    bool stopping = false; // stopped by idle or a step after
    auto lastIdle = std::chrono::steady_clock::now();

    const auto stop = [&] {
        stopping = true;
        pool.stop();
    };
    const auto note = [&](const std::vector<std::pair<std::size_t, WorkEnd>>& workEnds) {
        for (const auto& [index, end] : workEnds) {
            states[index] = ItemState::Ended;
            ends[index] = end;
            --running;
        }
    };
    const auto idle = [&] {
        lastIdle = std::chrono::steady_clock::now();
        if (!stopping && steps.idle && steps.idle())
            stop();
    };

    for (;;) {
        // The steps after, strictly in order, for every item whose work has ended.
        while (nextAfter < next && states[nextAfter] == ItemState::Ended) {
            if (!steps.after(nextAfter, stopping) && !stopping)
                stop();
            ++nextAfter;
        }
        if (nextAfter == next && (stopping || ended || next == count))
            return !stopping;

        // An ended item whose steps after may stop the batch holds back every new start, so that
        // a "no" stops the batch where one worker would have stopped it.
        bool awaitingDecision = false;
        for (std::size_t i = nextAfter; i < next; ++i)
            awaitingDecision = awaitingDecision || (states[i] == ItemState::Ended && ends[i] == WorkEnd::NeedsDecision);
        if (!stopping && !ended && !awaitingDecision && next < count && running < workers) {
            PipelineWork work;
            const ItemStart start = steps.before(next, work);
            if (start == ItemStart::End) {
                ended = true;
            } else if (start == ItemStart::Run && work) {
                states[next] = ItemState::Running;
                ++running;
                pool.submit(next, std::move(work));
                ++next;
            } else {
                states[next] = ItemState::Ended;
                ends[next] = WorkEnd::NeedsDecision; // a refused item's question may come
                ++next;
            }
            // Works that ended meanwhile are noted before the next start, without waiting.
            note(pool.awaitEnds(std::chrono::milliseconds(0)));
            if (std::chrono::steady_clock::now() - lastIdle >= poll)
                idle();
            continue;
        }
        note(pool.awaitEnds(poll));
        if (running > 0 && std::chrono::steady_clock::now() - lastIdle >= poll)
            idle();
    }
}

} // namespace qm
