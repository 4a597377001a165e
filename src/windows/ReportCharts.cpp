// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportCharts.h"

#include "SkinWidgets.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLegend>
#include <QSignalBlocker>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The share of each category's slot that a bar fills.
constexpr qreal BarWidth = 0.85;

// A whole-number axis from 0 that holds `top`: steps of 1, 2 or 5 times a power of ten, about
// five of them, so no label repeats a rounded value.
void SetWholeNumberRange(QValueAxis* axis, qreal top)
{
    // Worked example: a top of 23 gives wanted 4.6. floor(log10 4.6) is 0, so the step starts at
    // 1. Factors 1 and 2 give less than 4.6, and 5 gives at least 4.6, so the step becomes 5. The
    // end is ceil(23 / 5) × 5 = 25, and there are 6 ticks: 0, 5, …, 25.
    const qreal wanted = std::max<qreal>(1, top) / 5;
    qreal step = std::pow(10.0, std::floor(std::log10(wanted)));
    for (const qreal factor : {1.0, 2.0, 5.0, 10.0}) {
        if (step * factor >= wanted) {
            step *= factor;
            break;
        }
    }
    // Rounding, with 1 as the least, keeps every step whole for the axis's "%d" labels. For a top
    // of 0: wanted is 0.2, the step becomes 0.2, rounds to 0 and is raised to 1, the end is 1, and
    // there are 2 ticks.
    step = std::max<qreal>(1, std::round(step));
    const qreal end = std::max<qreal>(1, std::ceil(top / step)) * step;
    // The tick count first: a new range redraws the labels at once with the count it finds, while
    // a new count waits for the chart's next layout, and a frame painted between would show the
    // new range cut at the old count (0, 1333, 2666, 4000).
    axis->setTickCount(int(end / step) + 1);
    axis->setRange(0, end);
}

} // namespace

QLabel* ReportLabel(QWidget* parent, const QString& objectName, const QRect& geometry, const QString& text,
                    int pixelSize, bool bold, const QColor& color)
{
    QLabel* label = SkinLabel(parent, objectName, geometry, pixelSize, bold, color);
    label->setText(text);
    return label;
}

// The year shown before the refill is kept if it is still in the list. An empty list picks the
// current year, and a year that is not found (indexOf gives -1) falls back to the first entry.
void FillYearList(QComboBox& list, const RecordList& records, int currentYear)
{
    QStringList years;
    for (const int year : UsageAggregation::ReportYears(records, currentYear))
        years << QString::number(year);
    const QString chosen = list.count() > 0 ? list.currentText() : QString::number(currentYear);
    // The blocker keeps the combo box from emitting signals while it is cleared and refilled, so
    // the slots connected to it see only the final selection.
    const QSignalBlocker quiet(list);
    list.clear();
    list.addItems(years);
    list.setCurrentIndex(std::max(0, int(years.indexOf(chosen))));
}

// The chart is made without a parent; the QChartView it is given takes ownership of it.
QChart* ReportChart()
{
    auto* chart = new QChart;
    chart->setBackgroundBrush(Qt::black);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setLabelColor(Qt::white);
    return chart;
}

// The view's settings match those of BarChart's constructor: antialiased, black, no frame, no
// rubber band.
QChartView* ReportChartView(QChart* chart, QWidget* parent, const QString& objectName, const QRect& geometry)
{
    auto* view = new QChartView(chart, parent);
    view->setObjectName(objectName);
    view->setGeometry(geometry);
    view->setRenderHint(QPainter::Antialiasing);
    view->setBackgroundBrush(Qt::black);
    view->setFrameShape(QFrame::NoFrame);
    view->setRubberBand(QChartView::NoRubberBand);
    return view;
}

// The bar set passes into the series, and the series and both axes into the chart, so the chart
// owns them all.
BarChart::BarChart(QWidget* parent, const QString& objectName, const QRect& geometry, const QColor& color,
                   BarLabels labels)
    : QChartView(ReportChart(), parent), Bars(new QBarSet(QString())), Series(new QBarSeries),
      Categories(new QBarCategoryAxis), Values(new QValueAxis)
{
    setObjectName(objectName);
    setGeometry(geometry);
    setRenderHint(QPainter::Antialiasing);
    setBackgroundBrush(Qt::black);
    setFrameShape(QFrame::NoFrame);
    setRubberBand(QChartView::NoRubberBand);
    Bars->setColor(color);
    Bars->setBorderColor(color.darker(130));
    Series->append(Bars);
    Series->setBarWidth(BarWidth);
    chart()->addSeries(Series);
    chart()->legend()->hide();
    // Both axes get the same look: no grid, white labels and a grey axis line.
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(Categories), static_cast<QAbstractAxis*>(Values)}) {
        axis->setGridLineVisible(false);
        axis->setLabelsColor(Qt::white);
        axis->setLinePenColor(QColor(0x80, 0x80, 0x80));
    }
    // Upright labels are turned a quarter turn. Only the Numbers style leaves truncation off, so
    // day numbers are always shown whole.
    Categories->setLabelsAngle(labels == BarLabels::Upright ? -90 : 0);
    Categories->setTruncateLabels(labels != BarLabels::Numbers);
    Values->setLabelFormat(QStringLiteral("%d"));
    Values->setMinorTickCount(0);
    chart()->addAxis(Categories, Qt::AlignBottom);
    chart()->addAxis(Values, Qt::AlignLeft);
    Series->attachAxis(Categories);
    Series->attachAxis(Values);
    // Before any data, the value axis runs from 0 to 1 with two ticks.
    SetWholeNumberRange(Values, 0);
}

// The categories and the bars are both replaced, so labels and values must come in the same order.
void BarChart::SetBars(const QStringList& labels, const QList<qreal>& values)
{
    // Set to no labels, the axis keeps drawing the ticks and labels it had: it is hidden instead.
    Categories->setVisible(!labels.isEmpty());
    Categories->setCategories(labels);
    // Every old bar is removed before the new values are appended.
    Bars->remove(0, Bars->count());
    Bars->append(values);
    SetTop(values);
}

// The labels and the bar count stay as they are; only the bars that already exist get a new value.
void BarChart::SetValues(const QList<qreal>& values)
{
    for (int i = 0; i < values.size() && i < Bars->count(); ++i)
        Bars->replace(i, values[i]);
    SetTop(values);
}

QStringList BarChart::Labels() const
{
    return Categories->categories();
}

QList<qreal> BarChart::BarValues() const
{
    QList<qreal> values;
    for (int i = 0; i < Bars->count(); ++i)
        values << Bars->at(i);
    return values;
}

QColor BarChart::Color() const
{
    return Bars->color();
}

// The Painted callback, when one is set, runs after every paint of the chart, once the chart is on
// screen.
void BarChart::paintEvent(QPaintEvent* event)
{
    QChartView::paintEvent(event);
    if (Painted)
        Painted();
}

// An empty list counts as a top of 0, which gives the 0–1 axis.
void BarChart::SetTop(const QList<qreal>& values)
{
    SetWholeNumberRange(Values, values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend()));
}

// Both charts get the same labels, so each received bar lines up with the sent bar of the same
// entry. The values are in MB, as the entries hold them.
void ShowEntries(BarChart& received, BarChart& sent, const std::vector<UsageAggregation::ChartEntry>& entries,
                 EntryName name)
{
    QStringList labels;
    QList<qreal> receivedValues;
    QList<qreal> sentValues;
    for (const UsageAggregation::ChartEntry& entry : entries) {
        // With DayOfMonth, only the day number of the entry's date is shown; any other name style
        // shows the entry's own label.
        const QString text = name == EntryName::DayOfMonth ? QString::number(entry.Date.day()) : entry.Label;
        // A day that is no date has no label, and the axis drops a missing one.
        labels << (text.isEmpty() ? QStringLiteral("?") : text);
        receivedValues << qreal(entry.ReceivedMB);
        sentValues << qreal(entry.SentMB);
    }
    received.SetBars(labels, receivedValues);
    sent.SetBars(labels, sentValues);
}
