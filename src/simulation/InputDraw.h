#pragma once

#include "LinearCongruentialGenerator.h"
#include "neuron/OneBasedIntArray.h"

#include <cstdint>

// The generator's states whose draw lies below `probability`: those below
// the bound returned. A draw is its state divided by 2^32, so it lies below p
// exactly when the state lies below p * 2^32 (a product that a double holds
// exactly, for a float p), that is below the product's ceiling.
inline uint64_t StatesBelow(float probability)
{
    constexpr double States = 4294967296.0;
    const double bound = static_cast<double>(probability) * States;
    if (!(bound > 0)) // 0, below 0 or not a number: no draw lies below it
        return 0;
    if (bound >= States)
        return static_cast<uint64_t>(States);
    // The ceiling without std::ceil, which is a call into the maths library
    // on the baseline x86-64 (twice a frame): a bound below 2^32 converts
    // exactly, and its whole part tells whether it was whole.
    const auto whole = static_cast<uint64_t>(bound);
    return static_cast<double>(whole) < bound ? whole + 1 : whole;
}

// One frame's draw from the generator, without Qt: inputs[1..size()] in order,
// each 1 when its draw lies below probOne, then one more draw for Sw, which is
// 1 when it lies below probSw. Returns the count of ones. The frame step and
// the experiment's runs both draw through here, so that a run of an
// experiment and the same run on the Demonstration page see the same frames.
inline int32_t DrawInputs(LinearCongruentialGenerator &generator, float probOne, float probSw,
                          OneBasedIntArray &inputs, bool &sw)
{
    const uint64_t one = StatesBelow(probOne);
    int32_t ones = 0;
    for (int32_t i = 1; i <= inputs.size(); ++i) {
        inputs[i] = generator.nextRaw() < one ? 1 : 0;
        ones += inputs[i];
    }
    sw = generator.nextRaw() < StatesBelow(probSw);
    return ones;
}
