#pragma once

#include "ExperimentDefinition.h"
#include "ExperimentTheory.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The theory of one value of the sweep, where its measure has one.
struct ValueTheory {
    int32_t ValueIndex = 0;
    std::optional<WaitTheory> Theory;
};

// One finished run of an experiment.
struct RunResult {
    int32_t ValueIndex = 0;
    int32_t Run = 0;
    uint32_t Seed = 0;
    int64_t Value = 0;
    bool Censored = false;
};

// Runs an experiment on threads of its own, with the theory of each value,, one per core unless told
// otherwise, and hands its results out as they arrive. The table of results
// depends only on the definition: which thread ran a run, and when, changes
// nothing but the order in which the results arrive. Nothing here blocks for
// longer than a look at the shared lists.
class ExperimentRunner {
public:
    // `yieldToInterface`: the workers run at a lower priority than the
    // program's other threads, so that the window stays responsive while
    // they keep every core busy.
    explicit ExperimentRunner(ExperimentDefinition definition, unsigned threads = 0, bool yieldToInterface = false);
    // Cancels and waits for the workers.
    ~ExperimentRunner();
    ExperimentRunner(const ExperimentRunner &) = delete;
    ExperimentRunner &operator=(const ExperimentRunner &) = delete;

    const ExperimentDefinition &Definition() const { return m_definition; }
    unsigned ThreadCount() const { return static_cast<unsigned>(m_workers.size()); }
    int64_t TotalRuns() const { return m_totalRuns; }

    // Starts the workers (once).
    void Start();
    // Asks every worker to stop; each does within a fraction of a
    // millisecond of frames. Returns at once.
    void Cancel();
    // Waits until every worker has stopped.
    void Wait();

    bool Cancelled() const { return m_cancel.load(); }
    // Every run done, or the workers stopped after a cancel.
    bool Finished() const { return m_runningWorkers.load() == 0 && m_started; }
    int64_t RunsDone() const { return m_runsDone.load(); }
    // Frames stepped so far, by every worker together.
    uint64_t FramesDone() const { return m_framesDone.load(std::memory_order_relaxed); }

    // The results that arrived since the last call.
    std::vector<RunResult> TakeResults();
    // The theories worked out since the last call; the workers work them out
    // first, one per value.
    std::vector<ValueTheory> TakeTheories();

private:
    void work();

    const ExperimentDefinition m_definition;
    const int64_t m_totalRuns;
    std::vector<std::thread> m_workers;
    unsigned m_threadCount;
    bool m_yieldToInterface;
    bool m_started = false;
    std::atomic<bool> m_cancel{false};
    std::atomic<int32_t> m_nextTheory{0};
    std::atomic<int64_t> m_nextRun{0};
    std::atomic<int64_t> m_runsDone{0};
    std::atomic<uint64_t> m_framesDone{0};
    std::atomic<unsigned> m_runningWorkers{0};
    std::mutex m_resultsMutex;
    std::vector<RunResult> m_results;
    std::vector<ValueTheory> m_theories;
};
