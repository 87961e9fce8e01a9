#include "TheoryCache.h"

#include <bit>
#include <cstddef>
#include <deque>
#include <mutex>

namespace {

// A few whole experiments' values (an experiment has at most 101).
constexpr std::size_t KeptTheories = 512;

// What a theory is worked out from; the reals compared bit for bit.
struct TheoryQuestion {
    SimulationParameters Parameters;
    ExperimentMeasure Measure;
    int32_t Cap;
    int32_t CountFrames;

    bool operator==(const TheoryQuestion &other) const
    {
        const SimulationParameters &a = Parameters;
        const SimulationParameters &b = other.Parameters;
        const auto same = [](float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); };
        return a.InputCount == b.InputCount && a.M == b.M && a.L == b.L && same(a.RMin, b.RMin) &&
               same(a.RMax, b.RMax) && same(a.ProbOne, b.ProbOne) && same(a.ProbSw, b.ProbSw) &&
               a.PauseMs == b.PauseMs && Measure == other.Measure && Cap == other.Cap &&
               CountFrames == other.CountFrames;
    }
};

struct KeptTheory {
    TheoryQuestion Question;
    std::optional<WaitTheory> Theory;
};

// Newest last; the oldest go beyond KeptTheories.
struct TheoryStore {
    std::mutex Mutex;
    std::deque<KeptTheory> Theories;
};

TheoryStore &Store()
{
    static TheoryStore store;
    return store;
}

} // namespace

std::optional<WaitTheory> KeptTheoryFor(const SimulationParameters &parameters, ExperimentMeasure measure,
                                        int32_t cap, int32_t countFrames, const std::atomic<bool> *cancel)
{
    const TheoryQuestion question{parameters, measure, cap, countFrames};
    TheoryStore &store = Store();
    {
        const std::lock_guard<std::mutex> lock(store.Mutex);
        for (const KeptTheory &kept : store.Theories) {
            if (kept.Question == question)
                return kept.Theory;
        }
    }
    // Worked out without the lock: it may take long, and other threads ask too.
    std::optional<WaitTheory> theory = TheoryFor(parameters, measure, cap, countFrames, cancel);
    if (cancel && cancel->load())
        return theory;
    const std::lock_guard<std::mutex> lock(store.Mutex);
    for (const KeptTheory &kept : store.Theories) {
        if (kept.Question == question)
            return theory; // another thread's, the same
    }
    store.Theories.push_back({question, theory});
    if (store.Theories.size() > KeptTheories)
        store.Theories.pop_front();
    return theory;
}
