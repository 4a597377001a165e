// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UsageAggregation.h"

#include <QChartView>
#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QComboBox;
class QLabel;
class QValueAxis;
class RecordList;

inline const QColor ReceivedColor(255, 0, 0);
inline const QColor SentColor(0, 255, 0);
// The grey of the reports window's captions.
inline const QColor ReportCaptionColor(0xC8, 0xC8, 0xC8);

// A label of the reports window in the skin's font, with its text.
QLabel* ReportLabel(QWidget* parent, const QString& objectName, const QRect& geometry, const QString& text,
                    int pixelSize, bool bold, const QColor& color);

// A year list of the years that hold records and the current one; a year chosen before stays
// chosen. The list signals no change: its page fills its charts after.
void FillYearList(QComboBox& list, const RecordList& records, int currentYear);

// Black, no title, no grid, white labels, no animation: the look every report chart shares.
QChart* ReportChart();
QChartView* ReportChartView(QChart* chart, QWidget* parent, const QString& objectName, const QRect& geometry);

// How the labels stand under the bars.
enum class BarLabels {
    Across,
    // Turned upright: a week of dates written across would not fit.
    Upright,
    // Across and never cut short: the axis, reckoning its padding, would cut even two digits under
    // the bars of a whole month, where they fit.
    Numbers,
};

// A bar chart of one colour: one bar per label, the labels along the bottom, whole numbers up
// the left.
class BarChart : public QChartView {
public:
    BarChart(QWidget* parent, const QString& objectName, const QRect& geometry, const QColor& color,
             BarLabels labels = BarLabels::Across);

    // The bars anew: one per label, with its value. The labels must differ from one another, as
    // the axis drops a repeated one.
    void SetBars(const QStringList& labels, const QList<qreal>& values);
    // New values for the bars there are, keeping their labels.
    void SetValues(const QList<qreal>& values);

    QStringList Labels() const;
    QList<qreal> BarValues() const;
    QColor Color() const;

    // Called after each paint of the chart.
    std::function<void()> Painted;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetTop(const QList<qreal>& values);

    QBarSet* Bars;
    QBarSeries* Series;
    QBarCategoryAxis* Categories;
    QValueAxis* Values;
};

// What names each entry's bars.
enum class EntryName {
    Label,      // the entry's own label
    DayOfMonth, // the day of the month of the entry's date, 1 to 31
};

// The entries' megabytes, received in one chart and sent in the other.
void ShowEntries(BarChart& received, BarChart& sent, const std::vector<UsageAggregation::ChartEntry>& entries,
                 EntryName name = EntryName::Label);
