#include "ZoomSteps.h"

#include <algorithm>
#include <cmath>

namespace ZoomSteps {

const QList<int> &All()
{
    static const QList<int> steps{100, 125, 150, 175, 200, 250, 300, 400};
    return steps;
}

bool IsStep(int percent)
{
    return All().contains(percent);
}

int Larger(int percent)
{
    for (int step : All())
        if (step > percent)
            return step;
    return All().last();
}

int Smaller(int percent)
{
    const QList<int> &steps = All();
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        if (*step < percent)
            return *step;
    return steps.first();
}

QSize Scaled(QSize designed, int percent)
{
    const auto scale = [percent](int length) { return static_cast<int>(std::lround(length * percent / 100.0)); };
    return {scale(designed.width()), scale(designed.height())};
}

int LargestFitting(QSize designed, QSize available)
{
    int fitting = All().first();
    for (int step : All()) {
        const QSize size = Scaled(designed, step);
        if (size.width() <= available.width() && size.height() <= available.height())
            fitting = step;
    }
    return fitting;
}

} // namespace ZoomSteps
