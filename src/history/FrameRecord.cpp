#include "FrameRecord.h"

#include "neuron/OneBasedIntArray.h"
#include "neuron/SimpleNeuron.h"
#include "simulation/SimState.h"
#include "simulation/SimulationParameters.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

FrameRecord FrameRecord::FromState(const SimState &state)
{
    if (!state.Neuron)
        throw std::logic_error("a frame record needs a neuron");
    const SimpleNeuron &neuron = *state.Neuron;
    const int32_t n = state.Inputs.size();
    if (n > MaxInputs)
        throw std::out_of_range("more inputs than a frame record holds");

    uint16_t mask = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (state.Inputs[i] != 0)
            mask = static_cast<uint16_t>(mask | (1u << (i - 1)));
    }
    uint8_t flags = 0;
    auto set = [&flags](bool on, Flag flag) {
        if (on)
            flags = static_cast<uint8_t>(flags | flag);
    };
    set(neuron.B, B);
    set(neuron.Trained, Trained);
    set(neuron.C, C);
    set(neuron.Swf, Swf);
    set(state.Sw, Sw);
    set(state.Ob != 0, Ob);

    FrameRecord record;
    record.R = neuron.R;
    record.N = neuron.N;
    record.Z = neuron.Z;
    record.Inputs = mask;
    record.Ones = static_cast<uint8_t>(state.Ones);
    record.Flags = flags;
    return record;
}

SimState FrameRecord::ToState(const SimulationParameters &parameters, int32_t frames) const
{
    SimState state;
    auto neuron =
        std::make_unique<SimpleNeuron>(parameters.InputCount, parameters.M, parameters.L, parameters.RMin, parameters.RMax);
    neuron->B = has(B);
    neuron->Trained = has(Trained);
    neuron->C = has(C);
    neuron->Swf = has(Swf);
    neuron->Ob = has(Ob);
    neuron->N = N;
    neuron->Z = Z;
    neuron->R = R;
    state.Neuron = std::move(neuron);

    const int32_t n = std::min(parameters.InputCount, MaxInputs);
    state.Inputs = OneBasedIntArray(n);
    for (int32_t i = 1; i <= n; ++i)
        state.Inputs[i] = input(i);
    state.Ones = Ones;
    state.Sw = has(Sw);
    state.Ob = has(Ob) ? 1 : 0;
    state.Frames = frames;
    return state;
}
