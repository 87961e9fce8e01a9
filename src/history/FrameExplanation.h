#pragma once

#include <QString>

#include <cstdint>

class RunHistory;
struct FrameRecord;
struct SimulationParameters;

// Where the threshold of a frame came from: "R = 0,7 + 0,3 · (1 − 0,8333^(5/3))
// = 0,7786 from N = 3 before this frame." (R_min, 1 − R_min, q and M/N), or
// why R is 1. R is written with at least `digits` significant digits, and a
// value that is not 1 never as "1".
QString ThresholdWorking(const SimulationParameters &parameters, int32_t nBefore, float r,
                         const QString &decimalSeparator, int digits = 4);

// A threshold as the why-text writes it: four significant digits, and a
// value that is not 1 never as "1" ("0,7786", "0,99999994").
QString ThresholdValueText(float r, const QString &decimalSeparator);

// Why a frame came out as it did, in numbers and in a few sentences: where R
// came from, the threshold comparison, training, c and Z, Swf against L, and
// the latch with Sw's priority. For example "Frame 37: R = 0,7 + 0,3 · (1 −
// 0,8333^(5/3)) = 0,7786 from N = 3 before this frame. 4 of 5 inputs are 1;
// 4/5 = 0,8 ≥ R = 0,7786, so the unit fires (b=1) and N becomes 4. N ≤ M = 5,
// so it is not trained yet (c=0). Sw=0: Ob stays 0."
//
// `record` is frame number `frame` of a run with `parameters`; `obBefore` is
// the latch before it. Numbers carry `decimalSeparator`.
QString ExplainFrame(const FrameRecord &record, int64_t frame, bool obBefore, const SimulationParameters &parameters,
                     const QString &decimalSeparator);

// The same for the frame at `index` (0-based among the frames kept).
QString ExplainFrame(const RunHistory &history, int64_t index, const QString &decimalSeparator);
