/*
 * Finds a pause's neighbour in a table by binary search, which relies on the table staying in
 * ascending order.
 */
#include "PauseSteps.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<int32_t, 13> Steps{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};

} // namespace

int32_t SlowerPause(int32_t milliseconds)
{
    if (milliseconds <= 0)
        return milliseconds;
    // The first step strictly greater, so 5 and 7 both give 10.
    const auto next = std::upper_bound(Steps.begin(), Steps.end(), milliseconds);
    return next == Steps.end() ? milliseconds : *next;
}

int32_t FasterPause(int32_t milliseconds)
{
    if (milliseconds <= Steps.front())
        return milliseconds;
    // The first step not below the pause: 7 finds 10 and gives 5, while 20000 finds the end and
    // gives 10000.
    const auto next = std::lower_bound(Steps.begin(), Steps.end(), milliseconds);
    return *(next - 1);
}
