// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MonitorControl.h"

#include <QString>

// The session totals and the texts and figures the rate displays and the tray show.
class RateStatistics {
public:
    // Adds the tick's deltas to the session totals.
    void AddTick(const TickDeltas& tick);
    void ResetTotalRx() { SessionRx = RecordBaseRx = 0; }
    void ResetTotalTx() { SessionTx = RecordBaseTx = 0; }
    // The session's record is closed where the wall clock stepped and a new one opened, while the
    // totals shown run on: the new record counts from the totals of that moment.
    void StartRecordHere()
    {
        RecordBaseRx = SessionRx;
        RecordBaseTx = SessionTx;
    }
    // The bytes of the session's current record.
    qint64 RecordRx() const { return SessionRx - RecordBaseRx; }
    qint64 RecordTx() const { return SessionTx - RecordBaseTx; }

    qint64 SessionRx = 0;
    qint64 SessionTx = 0;

private:
    qint64 RecordBaseRx = 0;
    qint64 RecordBaseTx = 0;
};

// The current rate as the rate labels show it: one decimal, in the unit of "Units".
QString RateLabelText(qint64 bytesPerSecond, int units);

// How full an upper-limit bar is, in whole percent; 0 while the limit is 0. Unbounded above:
// a fixed scale below the rate gives more than 100.
qint64 UpperLimitPercent(qint64 bytesPerSecond, qint64 upperLimit);

// Tray image 0 (traffic) when either figure is above 0, else 1 (idle).
int TrayImageFor(qint64 rx, qint64 tx);

// The tray icon's hint: the program's name and version, then both rates with two decimals.
QString TrayHintText(qint64 rx, qint64 tx, int units);
