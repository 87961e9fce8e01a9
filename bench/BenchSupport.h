#pragma once

#include "scheme/Beeper.h"
#include "simulation/SimulationParameters.h"
#include "simulation/TimeOfDayClock.h"

#include <cstdint>

// A clock that stands still, so that every run draws the same inputs.
class FixedClock final : public TimeOfDayClock {
public:
    explicit FixedClock(int32_t milliseconds = ((12 * 60 + 34) * 60 + 56) * 1000 + 789) : m_value(milliseconds) {}
    int32_t millisecondsOfDayUtc() const override { return m_value; }

private:
    int32_t m_value;
};

// Counts instead of sounding.
class CountingBeeper final : public Beeper {
public:
    void Beep() override { ++count; }
    int64_t count = 0;
};

// The parameter set the dialog starts with, with n inputs.
inline SimulationParameters DesignedParameters(int32_t n = 5)
{
    SimulationParameters p;
    p.InputCount = n;
    p.M = 5;
    p.L = 5;
    p.RMin = 0.70f;
    p.RMax = 0.75f;
    p.ProbOne = 0.5f;
    p.ProbSw = 0.2f;
    p.PauseMs = 200;
    return p;
}
