#pragma once

#include <QList>
#include <QSize>

// The zoom factors the window offers, in per cent of its designed size:
// 100, 125, 150, 175, 200, 250, 300 and 400.
namespace ZoomSteps {

const QList<int> &All();
bool IsStep(int percent);
// The next step up or down from `percent`; the largest or smallest step
// stays where it is.
int Larger(int percent);
int Smaller(int percent);
// The largest step at which `designed` fits in `available`; 100 where even
// that does not fit.
int LargestFitting(QSize designed, QSize available);
// `designed` at `percent`, each side rounded to the nearest pixel.
QSize Scaled(QSize designed, int percent);

} // namespace ZoomSteps
