#include "files/BatchPipeline.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qm {

namespace {

// Runs work; what it threw, as its cause, or nothing when it ended.
std::optional<std::string> runCaught(const PipelineWork& work, const std::atomic<bool>& stop, WorkEnd& end)
{
    try {
        end = work(stop);
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (...) {
        return std::string("unknown exception");
    }
}

void reportThrown(const PipelineSteps& steps, std::size_t index, const std::string& cause)
{
    if (steps.thrown)
        steps.thrown(index, cause);
}

bool runInline(std::size_t count, const PipelineSteps& steps)
{
    const std::atomic<bool> neverStopped{false};
    for (std::size_t index = 0; index < count; ++index) {
        PipelineWork work;
        const ItemStart start = steps.before(index, work);
        if (start == ItemStart::End)
            return true;
        std::optional<std::string> thrown;
        if (start == ItemStart::Run && work) {
            WorkEnd end = WorkEnd::NeedsDecision;
            thrown = runCaught(work, neverStopped, end);
        }
        if (thrown)
            reportThrown(steps, index, *thrown);
        if (!steps.after(index, false) || thrown)
            return false;
    }
    return true;
}

struct Ended {
    std::size_t index;
    WorkEnd end;
    std::optional<std::string> thrown;
};

// The worker threads and what passes between them and the calling thread.
class Workers {
public:
    explicit Workers(unsigned count)
    {
        m_threads.reserve(count);
        for (unsigned i = 0; i < count; ++i)
            m_threads.emplace_back([this] { serve(); });
    }
    // Work not yet taken up is dropped, and work in progress told to stop: the pool only ends
    // early when the calling thread is leaving on an exception.
    ~Workers()
    {
        m_stop.store(true);
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
            m_jobs.clear();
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
    std::vector<Ended> awaitEnds(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        m_workEnded.wait_for(lock, timeout, [this] { return !m_ended.empty(); });
        std::vector<Ended> ended = std::move(m_ended);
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
            std::optional<std::string> thrown = runCaught(job.work, m_stop, end);
            job.work = nullptr; // what the work held goes before the calling thread hears of its end
            {
                const std::lock_guard lock(m_mutex);
                m_ended.push_back({job.index, end, std::move(thrown)});
            }
            m_workEnded.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_jobReady;
    std::condition_variable m_workEnded;
    std::deque<Job> m_jobs;
    std::vector<Ended> m_ended;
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
    std::vector<std::optional<std::string>> thrown(count);
    std::vector<signed char> asks(count, -1); // the item's step before asks the person: unknown, no, yes
    Workers pool(workers);
    std::size_t next = 0;      // the next item to start
    std::size_t nextAfter = 0; // the next item whose steps after are due
    unsigned running = 0;
    bool ended = false;    // a step before said End
    bool stopping = false; // stopped by idle or a step after
    bool failed = false;   // a work threw
    auto lastIdle = std::chrono::steady_clock::now();

    const auto stop = [&] {
        stopping = true;
        pool.stop();
    };
    const auto note = [&](std::vector<Ended> workEnds) {
        for (Ended& ended : workEnds) {
            states[ended.index] = ItemState::Ended;
            ends[ended.index] = ended.end;
            // No further item starts; those in work are left to end as they would.
            failed = failed || ended.thrown.has_value();
            thrown[ended.index] = std::move(ended.thrown);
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
            if (thrown[nextAfter])
                reportThrown(steps, nextAfter, *thrown[nextAfter]);
            if (!steps.after(nextAfter, stopping) && !stopping)
                stop();
            ++nextAfter;
        }
        if (nextAfter == next && (stopping || ended || failed || next == count))
            return !stopping && !failed;

        // An ended item whose steps after may stop the batch holds back every new start, so that
        // a "no" stops the batch where one worker would have stopped it.
        bool awaitingDecision = false;
        for (std::size_t i = nextAfter; i < next; ++i)
            awaitingDecision = awaitingDecision || (states[i] == ItemState::Ended && ends[i] == WorkEnd::NeedsDecision);
        bool canStart = !stopping && !ended && !failed && !awaitingDecision && next < count && running < workers;
        // An item that asks before its run waits until every earlier item's steps after were
        // taken, so that the person answers in the batch's order.
        if (canStart && steps.asksBefore && nextAfter < next) {
            if (asks[next] < 0)
                asks[next] = steps.asksBefore(next) ? 1 : 0;
            canStart = asks[next] == 0;
        }
        if (canStart) {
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
