// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClockWatch.h"

#include "Globals.h"

#include <cstdlib>

namespace {

constexpr double MsecsPerDay = 86400000.0;

} // namespace

std::optional<double> ClockWatch::Take(const ClockReading& now)
{
    std::optional<double> trusted;
    if (Last) {
        const qint64 wallMoved = Last->Wall.msecsTo(now.Wall);
        const qint64 monotonicMoved = now.MonotonicMsecs - Last->MonotonicMsecs;
        if (std::llabs(wallMoved - monotonicMoved) > StepToleranceMsecs ||
            Last->Wall.offsetFromUtc() != now.Wall.offsetFromUtc())
            trusted = TrustedValue(now);
    }
    Last = now;
    return trusted;
}

double ClockWatch::TrustedValue(const ClockReading& now) const
{
    // Added to the date-time value rather than to the time, so that the hour a clock change
    // repeats or skips does not move the end before the start.
    return ToDateTimeValue(Last->Wall) + double(now.MonotonicMsecs - Last->MonotonicMsecs) / MsecsPerDay;
}
