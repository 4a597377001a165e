// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClockWatch.h"

#include "Globals.h"

#include <cstdlib>

namespace {

constexpr qint64 MsecsPerDay = 86400000;

// The wall clock's local date and time as milliseconds, read from its fields without a time-zone
// lookup: a daylight-saving change shows in them as a step of an hour, like any other step.
qint64 LocalMsecs(const QDateTime& wall)
{
    static const QDate Epoch(1970, 1, 1);
    return Epoch.daysTo(wall.date()) * MsecsPerDay + wall.time().msecsSinceStartOfDay();
}

} // namespace

std::optional<double> ClockWatch::Take(const ClockReading& now)
{
    const qint64 local = LocalMsecs(now.Wall);
    std::optional<double> trusted;
    if (Last) {
        const qint64 wallMoved = local - LastLocalMsecs;
        const qint64 monotonicMoved = now.MonotonicMsecs - Last->MonotonicMsecs;
        if (std::llabs(wallMoved - monotonicMoved) > StepToleranceMsecs)
            trusted = TrustedValue(now);
    }
    Last = now;
    LastLocalMsecs = local;
    return trusted;
}

double ClockWatch::TrustedValue(const ClockReading& now) const
{
    // Added to the date-time value rather than to the time, so that the hour a clock change
    // repeats or skips does not move the end before the start.
    return ToDateTimeValue(Last->Wall) + double(now.MonotonicMsecs - Last->MonotonicMsecs) / double(MsecsPerDay);
}
