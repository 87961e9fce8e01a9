#pragma once

#include <cstdint>

// Milliseconds since midnight, UTC: ((hour * 60 + minute) * 60 + second) * 1000
// + millisecond. The frame step seeds its generator from it.
class TimeOfDayClock {
public:
    virtual ~TimeOfDayClock() = default;
    virtual int32_t millisecondsOfDayUtc() const = 0;
};

// The system clock.
class SystemTimeOfDayClock final : public TimeOfDayClock {
public:
    int32_t millisecondsOfDayUtc() const override;
};
