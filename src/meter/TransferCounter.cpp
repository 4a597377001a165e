// SPDX-License-Identifier: GPL-3.0-or-later
#include "TransferCounter.h"

#include "ColorSchemes.h"
#include "Globals.h"
#include "Settings.h"

TransferCounter::TransferCounter(std::function<void(const QString&)> postMessage) : Post(std::move(postMessage)) {}

void TransferCounter::Step(const TickDeltas& tick)
{
    // Bytes reach the total only while running, from the direction chosen at that tick.
    if (IsRunning)
        CounterTotal += Upload ? tick.Tx : tick.Rx;
}

void TransferCounter::btnCounterStateClick(const QTime& now)
{
    // From the first click on, Gradient takes the scheme colours.
    Used = true;
    if (IsRunning) {
        IsRunning = false;
        Post(QStringLiteral("Counter Stopped"));
        return;
    }
    // The total is cleared at start rather than at stop, so a stopped total stays readable until
    // the next start.
    CounterTotal = 0;
    StartTime = FormatLongTime(now);
    IsRunning = true;
    Post(QStringLiteral("Counter Started"));
}

void TransferCounter::btnCounterUpDownClick(const QTime& now)
{
    Used = true;
    Upload = !Upload;
    Post(Upload ? QStringLiteral("Count Upload Set") : QStringLiteral("Count Download Set"));
    // The direction switch clears the total and start time even while stopped.
    CounterTotal = 0;
    StartTime = QStringLiteral("00:00:00");
    // A running counter is stopped through the state click, which also posts "Counter Stopped"
    // after the direction message.
    if (IsRunning)
        btnCounterStateClick(now);
}

QString TransferCounter::TotalText() const
{
    return FormatBytes2(CounterTotal);
}

QString TransferCounter::StateCaption() const
{
    return IsRunning ? QStringLiteral("Stop Counter") : QStringLiteral("Start Counter");
}

QString TransferCounter::DirectionCaption() const
{
    return Upload ? QStringLiteral("Count Upload") : QStringLiteral("Count Download");
}

std::pair<QColor, QColor> TransferCounter::Gradient(const SettingsRecord& settings) const
{
    if (!Used)
        return {Qt::white, QColor(0xCF, 0xCF, 0xCF)};
    if (Upload)
        return {FromColorRef(settings.iColorTxHigh), FromColorRef(settings.iColorTxLow)};
    return {FromColorRef(settings.iColorRxHigh), FromColorRef(settings.iColorRxLow)};
}
