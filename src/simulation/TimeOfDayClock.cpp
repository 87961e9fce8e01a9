/*
 * Reads the system's UTC time of day, from 0 to 86399999.
 */
#include "TimeOfDayClock.h"

#include <QDateTime>
#include <QTime>

int32_t SystemTimeOfDayClock::millisecondsOfDayUtc() const
{
    return QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
}
