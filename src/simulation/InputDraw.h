#pragma once

#include "LinearCongruentialGenerator.h"
#include "neuron/OneBasedIntArray.h"

#include <cstdint>

// One frame's draw from the generator, without Qt: inputs[1..size()] in order,
// each 1 when its draw lies below probOne, then one more draw for Sw, which is
// 1 when it lies below probSw. Returns the count of ones. The frame step and
// the experiment's runs both draw through here, so that a run of an
// experiment and the same run on the Demonstration page see the same frames.
inline int32_t DrawInputs(LinearCongruentialGenerator &generator, float probOne, float probSw,
                          OneBasedIntArray &inputs, bool &sw)
{
    const long double one = probOne;
    int32_t ones = 0;
    for (int32_t i = 1; i <= inputs.size(); ++i) {
        inputs[i] = generator.next() < one ? 1 : 0;
        ones += inputs[i];
    }
    sw = generator.next() < static_cast<long double>(probSw);
    return ones;
}
