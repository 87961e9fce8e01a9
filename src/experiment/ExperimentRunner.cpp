#include "ExperimentRunner.h"

#include "RunMeasure.h"
#include "TheoryCache.h"

#include <algorithm>
#include <utility>

#ifdef __linux__
#include <cerrno>
#include <sys/resource.h>
#endif

namespace {

// How much lower the workers' priority is when they yield to the window.
constexpr int WorkerNiceness = 5;

} // namespace

ExperimentRunner::ExperimentRunner(ExperimentDefinition definition, unsigned threads, bool yieldToInterface)
    : m_definition(std::move(definition)),
      m_totalRuns(static_cast<int64_t>(ValueCount(m_definition)) * m_definition.RunsPerValue),
      m_threadCount(threads > 0 ? threads : std::max(1u, std::thread::hardware_concurrency())),
      m_yieldToInterface(yieldToInterface)
{
}

ExperimentRunner::~ExperimentRunner()
{
    Cancel();
    Wait();
}

void ExperimentRunner::Start()
{
    if (m_started)
        return;
    m_started = true;
    const unsigned count = static_cast<unsigned>(std::min<int64_t>(m_threadCount, std::max<int64_t>(m_totalRuns, 1)));
    m_runningWorkers = count;
    m_workers.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        m_workers.emplace_back([this] { work(); });
}

void ExperimentRunner::Cancel()
{
    m_cancel = true;
}

void ExperimentRunner::Wait()
{
    for (std::thread &worker : m_workers) {
        if (worker.joinable())
            worker.join();
    }
}

std::vector<RunResult> ExperimentRunner::TakeResults()
{
    std::vector<RunResult> taken;
    const std::lock_guard<std::mutex> lock(m_resultsMutex);
    taken.swap(m_results);
    return taken;
}

std::vector<ValueTheory> ExperimentRunner::TakeTheories()
{
    std::vector<ValueTheory> taken;
    const std::lock_guard<std::mutex> lock(m_resultsMutex);
    taken.swap(m_theories);
    return taken;
}

void ExperimentRunner::work()
{
#ifdef __linux__
    // On Linux a nice value belongs to the thread that sets it.
    if (m_yieldToInterface) {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, 0);
        if (errno == 0)
            setpriority(PRIO_PROCESS, 0, std::min(nice + WorkerNiceness, 19));
    }
#endif
    const int32_t values = ValueCount(m_definition);
    while (!m_cancel.load(std::memory_order_relaxed)) {
        const int32_t index = m_nextTheory.fetch_add(1);
        if (index >= values)
            break;
        ValueTheory theory{index, KeptTheoryFor(ParametersForValue(m_definition, index), m_definition.Measure,
                                                m_definition.Cap, m_definition.CountFrames, &m_cancel)};
        if (m_cancel.load())
            break;
        const std::lock_guard<std::mutex> lock(m_resultsMutex);
        m_theories.push_back(std::move(theory));
    }

    const int32_t runsPerValue = m_definition.RunsPerValue;
    const RunControlFlags flags{&m_cancel, &m_framesDone};
    // The parameter set of the value last run, kept while runs of the same
    // value follow.
    int32_t parametersIndex = -1;
    SimulationParameters parameters;
    while (!m_cancel.load(std::memory_order_relaxed)) {
        const int64_t number = m_nextRun.fetch_add(1);
        if (number >= m_totalRuns)
            break;
        RunResult result;
        result.ValueIndex = static_cast<int32_t>(number / runsPerValue);
        result.Run = static_cast<int32_t>(number % runsPerValue);
        result.Seed = RunSeed(m_definition.Seed, result.ValueIndex, result.Run);
        if (result.ValueIndex != parametersIndex) {
            parameters = ParametersForValue(m_definition, result.ValueIndex);
            parametersIndex = result.ValueIndex;
        }
        const RunOutcome outcome = MeasureRun(parameters, result.Seed, m_definition.Measure, m_definition.Cap,
                                              m_definition.CountFrames, flags);
        if (outcome.Cancelled)
            break;
        result.Value = outcome.Value;
        result.Censored = outcome.Censored;
        {
            const std::lock_guard<std::mutex> lock(m_resultsMutex);
            m_results.push_back(result);
        }
        m_runsDone.fetch_add(1);
    }
    m_runningWorkers.fetch_sub(1);
}
