#include "files/BatchPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qm;
using namespace std::chrono_literals;

// Records every step in the order the calling thread took it, and how many works ran at once.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> steps;
    std::atomic<int> inWork{0};
    std::atomic<int> mostInWork{0};
    std::atomic<int> started{0};

    void add(const std::string& step)
    {
        const std::lock_guard lock(mutex);
        steps.push_back(step);
    }
    std::vector<std::string> only(char kind)
    {
        const std::lock_guard lock(mutex);
        std::vector<std::string> result;
        for (const std::string& step : steps)
            if (step[0] == kind)
                result.push_back(step);
        return result;
    }
    void enter()
    {
        ++started;
        const int now = ++inWork;
        int most = mostInWork.load();
        while (now > most && !mostInWork.compare_exchange_weak(most, now)) {}
    }
};

// Waits until condition holds or a generous time passed (so that a fault fails, not hangs).
template <typename Condition>
bool WaitFor(Condition condition, const std::atomic<bool>* stop = nullptr)
{
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until || (stop && *stop))
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::string Step(char kind, std::size_t index, const char* note = "")
{
    return std::string(1, kind) + std::to_string(index) + note;
}

TEST(BatchWorkerCount, CoresByDefaultNeverMoreThanItemsNeverNone)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const struct {
        unsigned requested;
        std::size_t count;
        unsigned workers;
    } cases[] = {{1, 10, 1}, {4, 10, 4}, {4, 3, 3}, {4, 0, 1}, {0, 1000, cores}, {0, 1, 1}, {0, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(BatchWorkerCount(c.requested, c.count), c.workers) << c.requested << " for " << c.count;
}

// Works that end in the reverse order of their start still have their steps after taken in the
// batch's order, on the calling thread; the works ran side by side on other threads.
TEST(BatchPipeline, StepsInTheBatchsOrderWorksSideBySide)
{
    constexpr std::size_t kItems = 6;
    Journal journal;
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> offCaller{true};
    PipelineSteps steps;
    steps.before = [&](std::size_t index, PipelineWork& work) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        journal.add(Step('b', index));
        work = [&, index](const std::atomic<bool>&) {
            if (std::this_thread::get_id() == caller)
                offCaller = false;
            journal.enter();
            // The first of each pair waits for the second to start, and so ends after it.
            if (index % 2 == 0)
                WaitFor([&] { return journal.started.load() >= static_cast<int>(index) + 2; });
            --journal.inWork;
            journal.add(Step('w', index));
            return WorkEnd::Settled;
        };
        return ItemStart::Run;
    };
    steps.after = [&](std::size_t index, bool stopping) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_FALSE(stopping);
        journal.add(Step('a', index));
        return true;
    };
    EXPECT_TRUE(RunBatchPipeline(kItems, 2, steps, 5ms));

    std::vector<std::string> befores, afters;
    for (std::size_t i = 0; i < kItems; ++i) {
        befores.push_back(Step('b', i));
        afters.push_back(Step('a', i));
    }
    EXPECT_EQ(journal.only('b'), befores);
    EXPECT_EQ(journal.only('a'), afters);
    EXPECT_EQ(journal.only('w').front(), "w1") << "the second work ended first";
    EXPECT_EQ(journal.mostInWork.load(), 2);
    EXPECT_TRUE(offCaller.load());
}

// One worker is the plain loop: every work on the calling thread between its two steps.
TEST(BatchPipeline, OneWorkerRunsEachWorkBetweenItsStepsOnTheCallingThread)
{
    Journal journal;
    const auto caller = std::this_thread::get_id();
    int idles = 0;
    PipelineSteps steps;
    steps.before = [&](std::size_t index, PipelineWork& work) {
        journal.add(Step('b', index));
        if (index == 1)
            return ItemStart::Skip;
        work = [&, index](const std::atomic<bool>&) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            journal.add(Step('w', index));
            return WorkEnd::Settled;
        };
        return ItemStart::Run;
    };
    steps.after = [&](std::size_t index, bool) {
        journal.add(Step('a', index));
        return true;
    };
    steps.idle = [&] { return ++idles, false; };
    EXPECT_TRUE(RunBatchPipeline(3, 1, steps));
    EXPECT_EQ(journal.steps, (std::vector<std::string>{"b0", "w0", "a0", "b1", "a1", "b2", "w2", "a2"}));
    EXPECT_EQ(idles, 0);
}

// A pipeline over five items whose works do what each test tells them; records the steps taken.
class BatchPipelineStop : public ::testing::Test {
protected:
    Journal m_journal;
    std::function<WorkEnd(std::size_t, const std::atomic<bool>&)> m_work;
    std::function<ItemStart(std::size_t)> m_start = [](std::size_t) { return ItemStart::Run; };
    std::function<bool(std::size_t)> m_goOn = [](std::size_t) { return true; };
    std::function<bool()> m_idle;
    unsigned m_workers = 2;

    bool run()
    {
        PipelineSteps steps;
        steps.before = [&](std::size_t index, PipelineWork& work) {
            m_journal.add(Step('b', index));
            work = [this, index](const std::atomic<bool>& stop) {
                m_journal.enter();
                const WorkEnd end = m_work(index, stop);
                if (stop)
                    m_journal.add(Step('w', index, "stopped"));
                return end;
            };
            return m_start(index);
        };
        steps.after = [&](std::size_t index, bool stopping) {
            m_journal.add(Step('a', index, stopping ? "s" : ""));
            return stopping || m_goOn(index);
        };
        steps.idle = [&] { return m_idle && m_idle(); };
        steps.thrown = [&](std::size_t index, const std::string& cause) {
            m_journal.add(Step('t', index, (":" + cause).c_str()));
        };
        return RunBatchPipeline(5, m_workers, steps, 5ms);
    }
};

// The user stops: every work in progress is told so and ends inside its item; each started item
// still gets its step after (for its bookkeeping), and nothing more starts.
TEST_F(BatchPipelineStop, ByTheUserEndsEveryWorkInsideItsItem)
{
    m_work = [](std::size_t, const std::atomic<bool>& stop) {
        WaitFor([&] { return stop.load(); });
        return WorkEnd::Settled;
    };
    m_idle = [&] { return m_journal.started.load() == 2; };
    EXPECT_FALSE(run());
    EXPECT_EQ(m_journal.only('b'), (std::vector<std::string>{"b0", "b1"}));
    std::vector<std::string> works = m_journal.only('w');
    std::sort(works.begin(), works.end()); // the two end in either order
    EXPECT_EQ(works, (std::vector<std::string>{"w0stopped", "w1stopped"}));
    EXPECT_EQ(m_journal.only('a'), (std::vector<std::string>{"a0s", "a1s"}));
}

// A failed item holds back every start until its question was answered; "no" stops the items
// that are in work.
TEST_F(BatchPipelineStop, AFailureHoldsBackStartsAndItsNoStopsTheItemsInWork)
{
    m_work = [&](std::size_t index, const std::atomic<bool>& stop) {
        if (index > 0) {
            WaitFor([&] { return stop.load(); });
            return WorkEnd::Settled;
        }
        // Fails once the next item runs, then lets time for a start that must not come.
        WaitFor([&] { return m_journal.started.load() == 2; });
        return WorkEnd::NeedsDecision;
    };
    m_goOn = [](std::size_t) { return false; };
    EXPECT_FALSE(run());
    EXPECT_EQ(m_journal.steps, (std::vector<std::string>{"b0", "b1", "a0", "w1stopped", "a1s"}));
}

TEST_F(BatchPipelineStop, AFailureAnsweredYesLetsTheBatchGoOn)
{
    std::atomic<bool> failed{false};
    m_work = [&](std::size_t index, const std::atomic<bool>&) {
        if (index == 1) {
            failed = true;
            return WorkEnd::NeedsDecision;
        }
        // Item 0 ends a while after item 1 failed: long enough to see a start that must not come.
        if (index == 0) {
            WaitFor([&] { return failed.load(); });
            std::this_thread::sleep_for(30ms);
        }
        return WorkEnd::Settled;
    };
    EXPECT_TRUE(run());
    EXPECT_EQ(m_journal.only('a'), (std::vector<std::string>{"a0", "a1", "a2", "a3", "a4"}));
    const std::vector<std::string> firstFour(m_journal.steps.begin(), m_journal.steps.begin() + 4);
    EXPECT_EQ(firstFour, (std::vector<std::string>{"b0", "b1", "a0", "a1"})) << "nothing started before the answer";
}

// A step before that ends the batch (a key too short) lets the items in work finish as usual.
TEST_F(BatchPipelineStop, AnEndBeforeAnItemLetsTheItemsInWorkFinish)
{
    std::atomic<bool> endSaid{false};
    m_start = [&](std::size_t index) {
        if (index < 2)
            return ItemStart::Run;
        endSaid = true;
        return ItemStart::End;
    };
    // Item 1 ends at once, so that a worker is free for item 2; item 0 runs on past the end.
    m_work = [&](std::size_t index, const std::atomic<bool>& stop) {
        if (index == 0)
            WaitFor([&] { return endSaid.load(); }, &stop);
        return WorkEnd::Settled;
    };
    EXPECT_TRUE(run());
    EXPECT_EQ(m_journal.steps, (std::vector<std::string>{"b0", "b1", "b2", "a0", "a1"}));
}

// A work that throws is that item's failure, with its cause: nothing starts after it, the item in
// work beside it runs to its own end (it is not told to stop), and the batch reports failure.
TEST_F(BatchPipelineStop, AWorkThatThrowsStopsNewWorkAndLetsRunningWorkEnd)
{
    std::atomic<bool> thrown{false};
    m_work = [&](std::size_t index, const std::atomic<bool>&) -> WorkEnd {
        if (index == 1) {
            WaitFor([&] { return m_journal.started.load() == 2; });
            thrown = true;
            throw std::runtime_error("disk on fire");
        }
        // Item 0 ends a while after item 1 threw: long enough to see a start that must not come.
        WaitFor([&] { return thrown.load(); });
        std::this_thread::sleep_for(30ms);
        m_journal.add(Step('w', index, "ended"));
        return WorkEnd::Settled;
    };
    EXPECT_FALSE(run());
    EXPECT_EQ(m_journal.only('b'), (std::vector<std::string>{"b0", "b1"}));
    EXPECT_EQ(m_journal.only('w'), std::vector<std::string>{"w0ended"}) << "not told to stop";
    EXPECT_EQ(m_journal.only('t'), std::vector<std::string>{"t1:disk on fire"});
    EXPECT_EQ(m_journal.only('a'), (std::vector<std::string>{"a0", "a1"}));
}

TEST_F(BatchPipelineStop, OneWorkerStopsAtAWorkThatThrows)
{
    m_workers = 1;
    m_work = [](std::size_t index, const std::atomic<bool>&) -> WorkEnd {
        if (index == 1)
            throw 42; // not even an exception type
        return WorkEnd::Settled;
    };
    EXPECT_FALSE(run());
    EXPECT_EQ(m_journal.steps, (std::vector<std::string>{"b0", "a0", "b1", "t1:unknown exception", "a1"}));
}

// A step on the calling thread that throws leaves the pipeline at once: the works in progress are
// told to stop, so the workers end instead of running on (or waiting) to their end.
TEST_F(BatchPipelineStop, AStepThatThrowsStopsTheWorksInProgress)
{
    m_start = [&](std::size_t index) {
        if (index == 2) {
            WaitFor([&] { return m_journal.started.load() == 2; });
            throw std::runtime_error("step failed");
        }
        return ItemStart::Run;
    };
    // Both works are busy, so item 2's step before comes only once one of them ends: end item 0.
    m_work = [&](std::size_t index, const std::atomic<bool>& stop) {
        if (index == 0)
            return WorkEnd::Settled;
        EXPECT_TRUE(WaitFor([&] { return stop.load(); })) << "told to stop";
        return WorkEnd::Settled;
    };
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

} // namespace
