// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <optional>

// Both clocks read at one moment: the local wall-clock time, which can step (NTP, a date set by
// hand, a resume from suspend) or change its offset (daylight saving), and the monotonic
// milliseconds, which only run while the machine does.
struct ClockReading {
    QDateTime Wall;
    qint64 MonotonicMsecs = 0;
};

// Watches the wall clock against the monotonic one from reading to reading, so that what is timed
// on the wall clock can be ended where the clock stepped instead of spanning the step.
class ClockWatch {
public:
    // Further apart than this, the two clocks disagree: the wall clock stepped.
    static constexpr qint64 StepToleranceMsecs = 2000;

    // Takes a reading. When the local wall-clock time moved away from the monotonic time since the
    // last one (a step, or a daylight-saving change), the date-time value the program can still
    // vouch for: the last wall time it trusted, in that time's own offset, carried on by the
    // monotonic time since. Nothing otherwise, and at the first reading.
    std::optional<double> Take(const ClockReading& now);

private:
    // The last reading's wall time as a date-time value, moved on by the monotonic time to `now`.
    double TrustedValue(const ClockReading& now) const;

    std::optional<ClockReading> Last;
    qint64 LastLocalMsecs = 0;
};
