#pragma once

#include "simulation/TimeOfDayClock.h"

// A clock that stands still at a chosen time of day, for repeatable draws.
class FixedClock final : public TimeOfDayClock {
public:
    explicit FixedClock(int32_t milliseconds = 0) : value(milliseconds) {}
    int32_t millisecondsOfDayUtc() const override { return value; }
    int32_t value;
};
