// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The duties that fall due at a tick.
struct TickDuties {
    bool TrayIcon = false;      // choose the tray icon's image
    bool TickerSlot = false;    // start the next queued status message
    bool QuotaSlot = false;     // refresh and check the quota
    bool PeriodicWrite = false; // write the session record and the quota file
};

// Which periodic duty falls due at which tick of the one-second timer. The counters start at
// zero with the first tick as tick 1:
//   tray image    2, 4, 6, then the third and fifth of every later group of six (9, 11, 15, 17, ...),
//                 because each ticker slot restarts the tray count at -1
//   ticker slot   every 6th tick
//   quota slot    every 16th tick
//   periodic write  tick 300, then every 301 ticks (601, 902, ...)
//   update check  once, at tick 1,181: the first minute takes 60 ticks, every later one 59,
//                 and only ticks that run while online count
class TickSchedule {
public:
    // The counting part of the tick; returns what falls due now.
    TickDuties Advance();

    // The per-minute step at the top of a tick while online; true when the automatic update
    // check falls due (minute 20).
    bool MinuteStep();

    int TrayIconTicks = 0;
    int TickerTicks = 0;
    int QuotaTicks = 0;
    int SaveTicks = 0;
    int MinuteSeconds = 0;
    int MinutesRun = 0;
};
