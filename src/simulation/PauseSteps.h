#pragma once

#include <cstdint>

// The pauses between frames that "Slower" and "Faster" step through while a
// run goes: 1, 2 and 5 ms times the powers of ten, up to 10 s. A pause that
// lies between two steps (typed on the "Data-in" page) goes to the next
// step on either side. 0 (no timed frames, Step only) is no step: it stays
// 0 either way.

// The next longer pause; the longest step stays where it is, and so does
// a typed pause beyond it.
int32_t SlowerPause(int32_t milliseconds);
// The next shorter pause, never below 1 ms.
int32_t FasterPause(int32_t milliseconds);
