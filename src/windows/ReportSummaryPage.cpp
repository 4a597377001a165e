// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportSummaryPage.h"

#include "Environment.h"
#include "Globals.h"
#include "LogFile.h"
#include "ReportAnimation.h"
#include "ReportCharts.h"
#include "SkinWidgets.h"

#include <QChart>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>

namespace {

// Converts each qint64 of the animation, in order, to the qreal list that BarChart takes.
QList<qreal> AsBarValues(const ReportAnimation::Values& values)
{
    QList<qreal> result;
    for (const qint64 value : values)
        result << qreal(value);
    return result;
}

} // namespace

// The two bar charts fill the top row, received on the left and sent on the right. The pie sits
// below the received chart and the live totals panel below the sent chart.
ReportSummaryPage::ReportSummaryPage(const RecordList& records, Environment& environment, QWidget* parent)
    : QWidget(parent), Records(records), Env(environment)
{
    setObjectName(QStringLiteral("tabSummary"));
    ReportLabel(this, QStringLiteral("lblSummaryRx"), QRect(10, 8, 375, 16),
                QStringLiteral("Data Received - Last 7 active days (MegaBytes per day)"), 11, true, ReportCaptionColor);
    chartSummaryRx = new BarChart(this, QStringLiteral("chartSummaryRx"), QRect(10, 26, 375, 280), ReceivedColor,
                                  BarLabels::Upright);
    ReportLabel(this, QStringLiteral("lblSummaryTx"), QRect(395, 8, 375, 16),
                QStringLiteral("Data Sent - Last 7 active days (MegaBytes per day)"), 11, true, ReportCaptionColor);
    chartSummaryTx =
        new BarChart(this, QStringLiteral("chartSummaryTx"), QRect(395, 26, 375, 280), SentColor, BarLabels::Upright);

    ReportLabel(this, QStringLiteral("lblSummaryPie"), QRect(10, 322, 375, 16),
                QStringLiteral("Download versus Upload - Last 7 active days (MegaBytes)"), 11, true,
                ReportCaptionColor);
    // The pie shares the look of every report chart. Its slices are added only by
    // FillRecentCharts, so it starts empty.
    QChart* pie = ReportChart();
    PieSeries = new QPieSeries;
    pie->addSeries(PieSeries);
    pie->legend()->setAlignment(Qt::AlignBottom);
    ReportChartView(pie, this, QStringLiteral("chartPieSummary"), QRect(10, 340, 375, 268));

    CreateLiveTotals();
}

// Builds a dark panel holding a grid of five rows by four columns. Each cell is kept in
// TotalCells, where LiveUpdate and FillTotals replace its design text.
void ReportSummaryPage::CreateLiveTotals()
{
    QWidget* panel = ColoredPanel(this, QRect(395, 322, 375, 286), QColor(0x14, 0x14, 0x14));
    panel->setObjectName(QStringLiteral("pnlLiveTotals"));
    ReportLabel(panel, QStringLiteral("lblLiveTotals"), QRect(10, 8, 200, 18), QStringLiteral("Live Totals"), 14, true,
                QColor(0xF0, 0xF0, 0xF0));
    // The date text is a placeholder that FillTotals overwrites.
    lblDate = ReportLabel(panel, QStringLiteral("lblDate"), QRect(10, 34, 355, 16), QStringLiteral("10/10/10"), 11,
                          false, ReportCaptionColor);

    const std::array<std::pair<const char*, QColor>, 4> heads{
        {{"Download", ReceivedColor}, {"Upload", SentColor}, {"Duration", Qt::white}, {"Total", Qt::white}}};
    const std::array<const char*, 5> rows{"Current:", "Today:", "This Week:", "This Month:", "This Year:"};
    const std::array<const char*, 5> rowNames{"Current", "Today", "Week", "Month", "Year"};
    const std::array<const char*, 4> cellNames{"D", "U", "Tm", "T"};
    // Column c starts at 86 + 70c and is 66 wide. The Total column, for instance, spans 296 to
    // 362, inside the panel's 375.
    constexpr int firstColumn = 86;
    constexpr int columnWidth = 70;
    for (int column = 0; column < 4; ++column) {
        QLabel* head =
            ReportLabel(panel, QStringLiteral("lblHead") + QString::fromLatin1(heads[size_t(column)].first),
                        QRect(firstColumn + column * columnWidth, 70, columnWidth - 4, 16),
                        QString::fromLatin1(heads[size_t(column)].first), 11, true, heads[size_t(column)].second);
        head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int row = 0; row < 5; ++row) {
        // Rows are 34 apart from 98, so the This Year row sits at 98 + 4 × 34 = 234.
        const int y = 98 + row * 34;
        ReportLabel(panel, QStringLiteral("lblRow") + QString::fromLatin1(rowNames[size_t(row)]), QRect(10, y, 76, 16),
                    QString::fromLatin1(rows[size_t(row)]), 11, true, ReportCaptionColor);
        for (int column = 0; column < 4; ++column) {
            // The design text shows each cell's form until real figures arrive. The Duration
            // column gets a zero duration, the Current row byte counts, and the other rows a plain
            // 0.
            const QString design = column == 2 ? QStringLiteral("000:00:00")
                                   : row == 0  ? QStringLiteral("0 bytes")
                                               : QStringLiteral("0");
            // Object names join the row and column names, so the This Week download cell is
            // lblWeekD. Its accessible name drops the caption's colon, giving "This Week
            // Download".
            QLabel* cell = ReportLabel(panel,
                                       QStringLiteral("lbl") + QString::fromLatin1(rowNames[size_t(row)]) +
                                           QString::fromLatin1(cellNames[size_t(column)]),
                                       QRect(firstColumn + column * columnWidth, y, columnWidth - 4, 16), design, 11,
                                       false, QColor(0xE0, 0xE0, 0xE0));
            cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Named for a screen reader, a cell that changes every second is not announced.
            cell->setAccessibleName(QString::fromLatin1(rows[size_t(row)]).chopped(1) + u' ' +
                                    QString::fromLatin1(heads[size_t(column)].first));
            // TotalCells is indexed [row][column]. Row 0 is Current, and columns run Download,
            // Upload, Duration, Total.
            TotalCells[size_t(row)][size_t(column)] = cell;
        }
    }
}

// The labels run from 1 to BarCount. SetBars replaces both charts' bars with the animation's
// present values.
void ReportSummaryPage::ShowPlaceholderBars(const ReportAnimation& animation)
{
    QStringList labels;
    for (int bar = 1; bar <= ReportAnimation::BarCount; ++bar)
        labels << QString::number(bar);
    chartSummaryRx->SetBars(labels, AsBarValues(animation.Received()));
    chartSummaryTx->SetBars(labels, AsBarValues(animation.Sent()));
}

// SetValues keeps the bars and labels that ShowPlaceholderBars made and only moves their heights.
void ReportSummaryPage::MovePlaceholderBars(const ReportAnimation& animation)
{
    chartSummaryRx->SetValues(AsBarValues(animation.Received()));
    chartSummaryTx->SetValues(AsBarValues(animation.Sent()));
}

// The sent bars, made after the received ones, are painted after them: their paint ends a frame.
void ReportSummaryPage::SetBarsPainted(std::function<void()> painted)
{
    // Only the sent chart reports its paint, because that paint ends a frame.
    chartSummaryTx->Painted = std::move(painted);
}

// The totals are filled first, then the charts. With an empty log the charts are skipped but the
// totals still show.
void ReportSummaryPage::Load()
{
    FillTotals();
    FillRecentCharts();
}

// Fills the Current row from the arguments, then refills the date and every period row on each
// tick.
void ReportSummaryPage::LiveUpdate(double durationDays, qint64 sent, qint64 received)
{
    std::array<QLabel*, 4>& current = TotalCells[0];
    current[0]->setText(FormatBytes2(received));
    current[1]->setText(FormatBytes2(sent));
    current[2]->setText(FormatDuration(durationDays));
    // SaturatingAdd keeps the Total from wrapping past the largest qint64.
    current[3]->setText(FormatBytes2(UsageAggregation::SaturatingAdd(received, sent)));
    FillTotals();
}

void ReportSummaryPage::FillTotals()
{
    // The date line uses the default locale's day and month names, and QDate's ISO 8601 week
    // number.
    const QDate today = Env.Now().date();
    lblDate->setText(QLocale().toString(today, QStringLiteral("dddd, MMMM d, yyyy")) +
                     QStringLiteral("    (Week Number: %1)").arg(today.weekNumber()));
    // The four sums fill rows 1 to 4, since period + 1 skips the Current row. Their order, Today,
    // Week, Month, Year, must match the rows.
    const std::array<UsageAggregation::PeriodSums, 4> sums = Totals.Sums(Records, today);
    for (int period = 0; period < 4; ++period) {
        const UsageAggregation::PeriodTotals texts = UsageAggregation::FormatPeriod(sums[size_t(period)]);
        std::array<QLabel*, 4>& cells = TotalCells[size_t(period) + 1];
        cells[0]->setText(texts.Download);
        cells[1]->setText(texts.Upload);
        cells[2]->setText(texts.Duration);
        cells[3]->setText(texts.Total);
    }
}

void ReportSummaryPage::FillRecentCharts()
{
    // With an empty log the charts keep their placeholder bars and the pie stays as it was.
    if (Records.RecordCount() == 0)
        return;
    const UsageAggregation::RecentDaysFigures recent = UsageAggregation::RecentDays(Records);
    ShowEntries(*chartSummaryRx, *chartSummaryTx, recent.Days);
    // Clearing first keeps a repeated Load from piling a second pair of slices onto the pie.
    PieSeries->clear();
    const std::array<std::tuple<QString, qint64, QColor>, 2> slices{
        {{QStringLiteral("Download"), recent.ReceivedMB, ReceivedColor},
         {QStringLiteral("Upload"), recent.SentMB, SentColor}}};
    for (const auto& [name, megabytes, color] : slices) {
        // The label reads, for example, "Download (120 MB)", and the megabytes set the slice's
        // size. Slice labels are hidden, so the text shows only in the legend.
        QPieSlice* slice = PieSeries->append(QStringLiteral("%1 (%2 MB)").arg(name).arg(megabytes), qreal(megabytes));
        slice->setColor(color);
        slice->setBorderColor(Qt::black);
        slice->setLabelVisible(false);
    }
}
