// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UsageAggregation.h"

#include <QWidget>

#include <array>
#include <functional>

class BarChart;
class Environment;
class QLabel;
class QPieSeries;
class RecordList;
class ReportAnimation;

// "Summary Stats": the last seven active days as bars and a pie, beside the live totals of the
// session in progress, today, this week, this month and this year.
class ReportSummaryPage : public QWidget {
    Q_OBJECT
public:
    ReportSummaryPage(const RecordList& records, Environment& environment, QWidget* parent = nullptr);

    // The opening animation's bars, numbered 1 to 7, in place of the days.
    void ShowPlaceholderBars(const ReportAnimation& animation);
    // The placeholder bars as the animation's step left them.
    void MovePlaceholderBars(const ReportAnimation& animation);
    // Called after each paint of the bars: a frame of the animation has been shown.
    void SetBarsPainted(std::function<void()> painted);

    // The seven days, the pie and the period totals, from the log.
    void Load();
    // The session in progress, from the tick: the Current row, and the periods it counts in.
    void LiveUpdate(double durationDays, qint64 sent, qint64 received);

private:
    void CreateLiveTotals();
    void FillTotals();
    void FillRecentCharts();

    const RecordList& Records;
    Environment& Env;
    UsageAggregation::LiveTotals Totals;

    BarChart* chartSummaryRx = nullptr;
    BarChart* chartSummaryTx = nullptr;
    QPieSeries* PieSeries = nullptr;
    QLabel* lblDate = nullptr;
    // The Current, Today, This Week, This Month and This Year rows; in each the Download,
    // Upload, Duration and Total cells.
    std::array<std::array<QLabel*, 4>, 5> TotalCells{};
};
