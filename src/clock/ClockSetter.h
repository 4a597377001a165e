// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDateTime>
#include <QString>

// The ways the system clock is set: systemd-timedated, which asks the user through polkit, and
// clock_settime for a process that holds CAP_SYS_TIME. The program is never run as root for it.
struct ClockSetOutcome {
    enum Result { Set, Refused, ServiceAbsent };
    Result Outcome = Refused;
    // Why the clock was not set, for the user.
    QString Reason;
};

// org.freedesktop.timedate1.SetTime on `bus` (the system bus in the program), absolute and
// interactive. The call waits for polkit's answer while the event loop runs.
ClockSetOutcome SetClockThroughTimedated(const QDBusConnection& bus, const QDateTime& time);

// clock_settime(CLOCK_REALTIME), for where timedated is absent.
ClockSetOutcome SetClockDirectly(const QDateTime& time);

// timedated, else clock_settime; true when the clock was set, else the reason.
bool SetSystemClock(const QDateTime& time, QString* reason);
