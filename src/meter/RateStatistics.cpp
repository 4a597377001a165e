// SPDX-License-Identifier: GPL-3.0-or-later
#include "RateStatistics.h"

#include "Globals.h"

#include <cmath>
#include <limits>

void RateStatistics::AddTick(const TickDeltas& tick)
{
    // The totals grow for the whole run; only ResetTotalRx, ResetTotalTx and StartRecordHere reset
    // or rebase them.
    SessionRx += tick.Rx;
    SessionTx += tick.Tx;
}

QString RateLabelText(qint64 bytesPerSecond, int units)
{
    const QString number = FormatRateNumber(bytesPerSecond, 1, units);
    // When the formatter returns nothing, the label shows "00.00" with the unit.
    return (number.isEmpty() ? QStringLiteral("00.00") : number) + RateUnit(units);
}

qint64 UpperLimitPercent(qint64 bytesPerSecond, qint64 upperLimit)
{
    if (upperLimit <= 0)
        return 0;
    // For example, 1500 B/s against a limit of 1000 gives 150. Values too large for qint64 are
    // clamped to its maximum.
    const double percent = std::round(double(bytesPerSecond) / double(upperLimit) * 100.0);
    if (percent >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(percent);
}

int TrayImageFor(qint64 rx, qint64 tx)
{
    return (rx > 0 || tx > 0) ? 0 : 1;
}

QString TrayHintText(qint64 rx, qint64 tx, int units)
{
    QString down = FormatRateNumber(rx, 2, units);
    QString up = FormatRateNumber(tx, 2, units);
    // If either rate cannot be formatted, both are blanked, so the hint never shows one rate
    // without the other.
    if (down.isEmpty() || up.isEmpty()) {
        down.clear();
        up.clear();
    }
    const QString unit = RateUnit(units);
#ifdef Q_OS_WIN
    const QString lineBreak = QStringLiteral("\r\n");
#else
    const QString lineBreak = QStringLiteral("\n");
#endif
    return ProgramName + QLatin1Char(' ') + ProgramVersion + lineBreak + QStringLiteral("Down: ") + down + unit +
           QStringLiteral("  Up: ") + up + unit;
}
