#pragma once

#include "scheme/Beeper.h"

// Counts beeps instead of sounding them.
class CountingBeeper final : public Beeper {
public:
    void Beep() override { ++count; }
    int count = 0;
};
