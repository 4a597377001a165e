// SPDX-License-Identifier: GPL-3.0-or-later
#include "TickSchedule.h"

// Each counter runs on its own, except that a ticker slot sets the tray count to -1, which delays
// the next tray image by one tick.
TickDuties TickSchedule::Advance()
{
    TickDuties due;
    ++TrayIconTicks;
    ++TickerTicks;
    ++QuotaTicks;
    ++SaveTicks;

    if (TrayIconTicks == 2) {
        due.TrayIcon = true;
        TrayIconTicks = 0;
    }
    if (TickerTicks == 6) {
        due.TickerSlot = true;
        TickerTicks = 0;
        TrayIconTicks = -1;
    }
    if (QuotaTicks > 15) {
        due.QuotaSlot = true;
        QuotaTicks = 0;
    }
    if (SaveTicks > 300)
        SaveTicks = 0;
    due.PeriodicWrite = SaveTicks >= 300;
    return due;
}

bool TickSchedule::MinuteStep()
{
    ++MinuteSeconds;
    if (MinuteSeconds < 60)
        return false;
    ++MinutesRun;
    // Restarting at 1 makes each later minute take 59 ticks.
    MinuteSeconds = 1;
    return MinutesRun == 20;
}
