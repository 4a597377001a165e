// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEnvironment.h"
#include "Globals.h"
#include "LogFile.h"
#include "Main.h"
#include "TBReport.h"
#include "TestFiles.h"
#include "WindowDriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>
#include <numeric>

// Qt Test cases for the reports window (TfmTBReport), driven through a main window (TfmMain)
// started on a FakeEnvironment. Most tests write finished sessions into the fake data folder with
// WriteLog, start the main window, install a maker that builds the reports window in-process,
// click the report button, and step the animation timer by hand until the real figures load.
// Checks then find widgets by object name and read bar sets, axis categories, drawn axis texts,
// labels, combo boxes and the session list, so renaming any of those objects breaks the tests. The
// last two tests load the window from a module instead, or find none.
class TestTBReport : public QObject {
    Q_OBJECT

private slots:
    void OpeningAnimationThenFigures();
    void AnimationWaitsForItsFirstFrame();
    void LaterShowingsLoadAfterOneStep();
    // Each slot ending in _data fills the rows for the test slot of the same name, which QTest
    // runs once per row and reads with QFETCH.
    void WindowTexts_data();
    void WindowTexts();
    void PageButtonsNameThePage_data();
    void PageButtonsNameThePage();
    void ReportsReturnsToTheSummary();
    void LiveTotalsWhileHidden();
    void CurrentRowHasTwoDecimals();
    void SummaryShowsEachDateOnce_data();
    void SummaryShowsEachDateOnce();
    void YearListsHoldTheLogsYears();
    void MonthChartsFollowTheYearList_data();
    void MonthChartsFollowTheYearList();
    void MonthChartFillsTheGaps();
    void MonthLabelsAreDayNumbers_data();
    void MonthLabelsAreDayNumbers();
    void SessionLogListsEverySession();
    void ExportWritesTheSevenFields();
    void TabLeavesTheList_data();
    void TabLeavesTheList();
    void ModuleMakesTheWindow();
    void MissingModuleIsTold();
};

namespace {

// Byte counts below are written as multiples of this, so a chart value in megabytes comes out
// whole: 3 * MB is drawn as a bar of 3.
constexpr qint64 MB = 1024 * 1024;

// One finished session to log: its end time is Start plus Seconds, and an empty RemoteIP is
// written as it stands.
struct Session {
    QDateTime Start;
    int Seconds;
    qint64 Received;
    qint64 Sent;
    QString RemoteIP;
};
using Sessions = QList<Session>;

// A log of finished sessions in the data folder, for the window to load at start.
void WriteLog(const FakeEnvironment& env, const QList<Session>& sessions)
{
    // The folder has to exist before the record list is opened on it; a failing QVERIFY only
    // returns from this helper, but the test is still marked failed.
    QVERIFY(QDir().mkpath(env.DataFolder()));
    RecordList log(env.DataFolder());
    for (const Session& session : sessions) {
        // Each record is created, filled through the callback, then appended by its index: one
        // record per session, in the list's order, which need not be date order.
        const int index = log.CreateRecord();
        log.ChangeRecord(index, [&](TAccessLog& record) {
            record.SetStartTime(ToDateTimeValue(session.Start));
            // A 600-second session starting at noon ends at 12:10; 90 seconds gives the 00:01:30
            // duration the session log and export tests expect.
            record.SetEndTime(ToDateTimeValue(session.Start.addSecs(session.Seconds)));
            record.SetBytesReceived(session.Received);
            record.SetBytesSent(session.Sent);
            // The same local IP goes into every record; the session log and export tests expect it
            // in the sixth field.
            record.SetLocalIP(QStringLiteral("192.168.1.20"));
            record.SetRemoteIP(session.RemoteIP);
        });
        log.AppendRecord(index);
    }
}

// Times fall on the whole hour, noon by default, which is why the log tests expect a time of
// 12:00.
QDateTime At(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// The window made in the test's own code, as the module would make it.
void MakeReportsHere(TfmMain& window)
{
    // The maker builds the window straight from the context's fields, so Reports() returns a
    // TfmTBReport that ReportsOf can cast.
    window.SetReportWindowMaker([](const ReportWindowContext& context) {
        return new TfmTBReport(context.Records, context.Env, context.PauseTick, context.ResumeTick, context.Parent);
    });
}

TfmTBReport* ReportsOf(const TfmMain& window)
{
    // The static_cast relies on the window having come from MakeReportsHere; the module test
    // checks the class name instead of casting.
    return static_cast<TfmTBReport*>(window.Reports());
}

// A tick of the animation's timer after its bars have been painted, as the event loop would run
// them. The window is painted into a picture: the offscreen window is not exposed until the events
// are run, and running them would run the timer too.
void PaintThenStep(TfmTBReport& reports)
{
    // Rendering into a pixmap counts as the first paint without running the event loop, which
    // would also fire the timer on its own.
    reports.grab();
    // The timer's slot is called directly, one step per call.
    reports.tmr250Timer();
}

// Installs the maker, opens the window and runs its animation to the end; the cap of 20 steps
// stops a window that never ends its animation from hanging the test.
TfmTBReport* OpenReports(TfmMain& window)
{
    MakeReportsHere(window);
    Click(window, "btnReport");
    TfmTBReport* reports = ReportsOf(window);
    // A null window, when no window was made, skips the loop and is returned as it is.
    for (int step = 0; reports && reports->Animating() && step < 20; ++step)
        PaintThenStep(*reports);
    return reports;
}

// The charts' pending layouts done, as before the next paint.
void Settle()
{
    // Only posted events are delivered, such as the charts' layout requests; timers are not run,
    // so the animation does not step.
    QCoreApplication::sendPostedEvents();
}

// The first bar set of a chart: its category texts, its values in order and its colour.
struct Bars {
    QStringList Labels;
    QList<qreal> Values;
    QColor Color;
};

// Any missing piece (view, series, axis or bar set) gives an empty Bars, so a comparison fails
// with empty lists rather than crashing.
Bars ChartBars(const TfmTBReport& reports, const char* name)
{
    const auto* view = reports.findChild<QChartView*>(QString::fromLatin1(name));
    if (!view)
        return {};
    // value(0) gives null on an empty list and qobject_cast passes null through, so a chart
    // without series ends up in the check below.
    auto* series = qobject_cast<QBarSeries*>(view->chart()->series().value(0));
    auto* axis = qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
    if (!series || !axis || series->barSets().isEmpty())
        return {};
    QBarSet* set = series->barSets().constFirst();
    Bars bars{axis->categories(), {}, set->color()};
    for (int i = 0; i < set->count(); ++i)
        bars.Values << set->at(i);
    return bars;
}

// The labels a chart draws, as they stand: along the bottom, left to right, or up the left, from
// the bottom. Not the texts the axis was given: the axis may drop, cut or keep old ones.
QStringList DrawnLabels(const TfmTBReport& reports, const char* name, Qt::Orientation axis)
{
    const auto* view = reports.findChild<QChartView*>(QString::fromLatin1(name));
    // A missing chart yields a single "<no name>" entry, so the failed comparison shows which
    // chart was looked for.
    if (!view)
        return {QStringLiteral("<no %1>").arg(QLatin1String(name))};
    const QRectF plot = view->chart()->plotArea();
    QList<std::pair<qreal, QString>> labels;
    // Every text item in the scene is a candidate; hidden and empty ones are skipped because an
    // axis may keep them after their texts change.
    for (const QGraphicsItem* item : view->scene()->items()) {
        const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        const QPointF centre = text->sceneBoundingRect().center();
        // Bottom labels sit below the plot and to the right of its left edge, which leaves out the
        // left axis's lowest label near the corner.
        if (axis == Qt::Horizontal && centre.y() > plot.bottom() && centre.x() > plot.left())
            labels << std::pair{centre.x(), text->toPlainText()};
        else if (axis == Qt::Vertical && centre.x() < plot.left())
            labels << std::pair{-centre.y(), text->toPlainText()};
    }
    // Sorting by place gives reading order; two labels at one place are ordered by their text.
    std::sort(labels.begin(), labels.end());
    QStringList texts;
    for (const auto& [place, text] : labels)
        texts << text;
    return texts;
}

// Empty when the left axis reads 0, s, 2s, ... in whole numbers; otherwise what it reads.
QString UnevenValueLabels(const TfmTBReport& reports, const char* name)
{
    // The second label gives the step. For labels 0, 2, 4 the step is 2 and each label i equals 2
    // * i, so the result is empty; for 0, 3, 5 it fails at i = 2 and returns "name: 0, 3, 5".
    const QStringList labels = DrawnLabels(reports, name, Qt::Vertical);
    // With fewer than two labels value(1) is empty and parses as 0, so the step check below fails
    // on the first pass.
    const qint64 step = labels.value(1).toLongLong();
    for (int i = 0; i < labels.size(); ++i) {
        bool whole = false;
        // A step of zero or less, or a label that is not a whole number, also counts as uneven,
        // for example 0, 0 or 0, 2.5.
        if (labels[i].toLongLong(&whole) != i * step || !whole || step <= 0)
            return QLatin1String(name) + QStringLiteral(": ") + labels.join(QStringLiteral(", "));
    }
    // With no labels the loop does not run, so this line is what catches an axis that draws
    // nothing.
    return labels.size() >= 2 ? QString() : QLatin1String(name) + QStringLiteral(": too few labels");
}

QString Label(const TfmTBReport& reports, const char* name)
{
    const auto* label = reports.findChild<QLabel*>(QString::fromLatin1(name));
    // A missing label gives "<no name>" rather than an empty text, so it cannot equal an expected
    // empty value.
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QComboBox* List(const TfmTBReport& reports, const char* name)
{
    // Null when there is no such list; the callers dereference it without checking.
    return reports.findChild<QComboBox*>(QString::fromLatin1(name));
}

} // namespace

void TestTBReport::OpeningAnimationThenFigures()
{
    FakeEnvironment env;
    // Two ten-minute sessions: 3 MB and 5 MB received, 1 MB and 2 MB sent.
    WriteLog(env, {{At(2026, 12, 3), 600, 3 * MB, 1 * MB, {}}, {At(2026, 12, 10), 600, 5 * MB, 2 * MB, {}}});
    const std::unique_ptr<TfmMain> window = Started(env);

    MakeReportsHere(*window);
    Click(*window, "btnReport");
    TfmTBReport* reports = ReportsOf(*window);
    QVERIFY(reports && reports->isVisible() && reports->Animating());
    QCOMPARE(reports->windowTitle(), QStringLiteral("Tallybird Reports"));
    // The window opens at a fixed size.
    QCOMPARE(reports->size(), QSize(960, 678));
    // Before the first step the summary chart shows placeholder bars on seven numbered categories,
    // not the logged days.
    QCOMPARE(ChartBars(*reports, "chartSummaryRx").Labels,
             (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    QCOMPARE(ChartBars(*reports, "chartSummaryRx").Values, (QList<qreal>{1000, 6000, 0, 2000, 4000, 0, 6000}));

    // Eight steps of 100 ms; the placeholder bars move until the last, which loads the figures.
    for (int step = 1; step < 8; ++step)
        PaintThenStep(*reports);
    QVERIFY(reports->Animating());
    // After seven steps the sent chart holds a different placeholder pattern, showing that the
    // bars moved while the animation ran.
    QCOMPARE(ChartBars(*reports, "chartSummaryTx").Values, (QList<qreal>{4000, 1500, 3500, 4500, 1000, 3500, 1500}));
    // The eighth step ends the animation and loads the figures.
    PaintThenStep(*reports);
    QVERIFY(!reports->Animating());

    // The session in progress started today; the two logged days follow, newest left.
    const QStringList days{FormatShortDate(QDate(2026, 12, 12)), FormatShortDate(QDate(2026, 12, 10)),
                           FormatShortDate(QDate(2026, 12, 3))};
    const Bars received = ChartBars(*reports, "chartSummaryRx");
    QCOMPARE(received.Labels, days);
    // Values are in megabytes: the day of the session in progress has 0, and the two logged days
    // have 5 and 3.
    QCOMPARE(received.Values, (QList<qreal>{0, 5, 3}));
    QCOMPARE(received.Color, QColor(255, 0, 0));
    const Bars sent = ChartBars(*reports, "chartSummaryTx");
    QCOMPARE(sent.Values, (QList<qreal>{0, 2, 1}));
    QCOMPARE(sent.Color, QColor(0, 255, 0));

    const auto* pie = qobject_cast<QPieSeries*>(
        reports->findChild<QChartView*>(QStringLiteral("chartPieSummary"))->chart()->series().value(0));
    QVERIFY(pie);
    // Two slices: received is 3 + 5 = 8 MB and sent is 1 + 2 = 3 MB, in the same red and green as
    // the bar charts.
    QCOMPARE(pie->count(), 2);
    QCOMPARE(pie->slices().at(0)->value(), 8.0);
    QCOMPARE(pie->slices().at(0)->color(), QColor(255, 0, 0));
    QCOMPARE(pie->slices().at(1)->value(), 3.0);
    QCOMPARE(pie->slices().at(1)->color(), QColor(0, 255, 0));

    // The date label is the current day in long form, followed by its week number.
    QCOMPARE(Label(*reports, "lblDate"),
             QLocale().toString(QDate(2026, 12, 12), QStringLiteral("dddd, MMMM d, yyyy")) +
                 QStringLiteral("    (Week Number: 50)"));
    QCOMPARE(Label(*reports, "lblMonthD"), FormatBytes1(8 * MB));
    QCOMPARE(Label(*reports, "lblMonthU"), FormatBytes1(3 * MB));
    // The month's total is received plus sent: 8 + 3 = 11 MB.
    QCOMPARE(Label(*reports, "lblMonthT"), FormatBytes1(11 * MB));
    // Only the later logged session falls in the current week, so the week shows 5 MB and not 8.
    QCOMPARE(Label(*reports, "lblWeekD"), FormatBytes1(5 * MB));
    QCOMPARE(Label(*reports, "lblTodayD"), FormatBytes1(0));
}

// However long the window takes to paint its first frame, the animation shows from its first
// step, and the left axis never reads a range cut at another step's tick count.
void TestTBReport::AnimationWaitsForItsFirstFrame()
{
    FakeEnvironment env;
    WriteLog(env, {{At(2026, 12, 3), 600, 3 * MB, 1 * MB, {}}});
    const std::unique_ptr<TfmMain> window = Started(env);
    MakeReportsHere(*window);
    Click(*window, "btnReport");
    TfmTBReport* reports = ReportsOf(*window);
    QVERIFY(reports);

    // The timer runs out before anything has been painted.
    reports->tmr250Timer();
    QVERIFY(reports->Animating());
    QCOMPARE(ChartBars(*reports, "chartSummaryRx").Values, (QList<qreal>{1000, 6000, 0, 2000, 4000, 0, 6000}));
    QCOMPARE(ChartBars(*reports, "chartSummaryTx").Values, (QList<qreal>{500, 5000, 0, 1000, 4500, 0, 5000}));
    // A second early tick still leaves the bars at the first frame: the second bar keeps its 6000.
    reports->tmr250Timer();
    QCOMPARE(ChartBars(*reports, "chartSummaryRx").Values.value(1), 6000.0);

    // Layouts are completed before the first paint, so the axis labels read below belong to the
    // step just taken.
    Settle();
    int steps = 0;
    while (reports->Animating() && steps < 20) {
        PaintThenStep(*reports);
        ++steps;
        for (const char* chart : {"chartSummaryRx", "chartSummaryTx"})
            QVERIFY2(UnevenValueLabels(*reports, chart).isEmpty(),
                     qPrintable(QStringLiteral("step %1, %2").arg(steps).arg(UnevenValueLabels(*reports, chart))));
    }
    // Eight steps are still counted from the first painted frame, however many ticks ran before
    // it.
    QCOMPARE(steps, 8);
}

void TestTBReport::LaterShowingsLoadAfterOneStep()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    QVERIFY(reports);
    // A second click reuses the same window, which shows the animation again but loads its figures
    // after a single step.
    Click(*window, "btnReport");
    QCOMPARE(ReportsOf(*window), reports);
    QVERIFY(reports->Animating());
    PaintThenStep(*reports);
    QVERIFY(!reports->Animating());
}

void TestTBReport::WindowTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    const QList<std::pair<const char*, const char*>> texts{
        {"lblTitle", "Tallybird Reporting"},
        {"lblActiveTabDesc", "[Summary Stats]"},
        {"btnClose", "X"},
        {"btnSummary", "Summary Stats"},
        {"btnMonthly", "Monthly Transfer"},
        {"btnYearlyTransfer", "Yearly Transfer"},
        {"btnSessionLog", "Session Log"},
        {"lblSummaryRx", "Data Received - Last 7 active days (MegaBytes per day)"},
        {"lblSummaryTx", "Data Sent - Last 7 active days (MegaBytes per day)"},
        {"lblSummaryPie", "Download versus Upload - Last 7 active days (MegaBytes)"},
        {"lblLiveTotals", "Live Totals"},
        {"lblDate", "10/10/10"},
        {"lblHeadDownload", "Download"},
        {"lblHeadUpload", "Upload"},
        {"lblHeadDuration", "Duration"},
        {"lblHeadTotal", "Total"},
        {"lblRowCurrent", "Current:"},
        {"lblRowToday", "Today:"},
        {"lblRowWeek", "This Week:"},
        {"lblRowMonth", "This Month:"},
        {"lblRowYear", "This Year:"},
        {"lblCurrentD", "0 bytes"},
        {"lblCurrentT", "0 bytes"},
        {"lblCurrentTm", "000:00:00"},
        {"lblWeekU", "0"},
        {"lblYearTm", "000:00:00"},
        {"lblSelectMonth", "Select the month and year to view:"},
        {"lblDataRxMonth", "Data Received for the chosen month (MegaBytes per day)"},
        {"lblDataTxMonth", "Data Sent for the chosen month (MegaBytes per day)"},
        {"lblSelectYear", "Select the year to view:"},
        {"lblDataRxYear", "Data Received for the chosen year (MegaBytes per day)"},
        {"lblDataTxYear", "Data Sent for the chosen year (MegaBytes per day)"},
        {"lblLogCaption0", "Date"},
        {"lblLogCaption1", "Time"},
        {"lblLogCaption2", "Duration"},
        {"lblLogCaption3", "Upload"},
        {"lblLogCaption4", "Download"},
        {"lblLogCaption5", "Local IP"},
        {"lblLogCaption6", "Remote IP"},
        {"btnExport", "Export..."},
    };
    // The object name doubles as the row's tag, so a failing row names the widget.
    for (const auto& [name, text] : texts)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text);
}

// The texts of a window not yet loaded: its caption, page names and design texts.
void TestTBReport::WindowTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    FakeEnvironment env;
    const RecordList log(env.DataFolder());
    // Built directly with empty callbacks and no parent and never shown, so the texts are the ones
    // it has before loading; "10/10/10" is the date label's design text.
    TfmTBReport reports(log, env, {}, {});
    QCOMPARE(reports.windowTitle(), QStringLiteral("Tallybird Reports"));
    const QWidget* widget = reports.findChild<QWidget*>(name);
    QVERIFY(widget);
    // Labels and buttons are told apart by their type; any other widget with that name fails the
    // row.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        QCOMPARE(label->text(), text);
    else if (const auto* button = qobject_cast<const QPushButton*>(widget))
        QCOMPARE(button->text(), text);
    else
        QFAIL("neither a label nor a button");

    // The month list holds all twelve month names in calendar order, so index 0 is January and
    // index 10 is November in the tests below.
    const QComboBox* months = List(reports, "cmbMonths");
    QStringList names;
    for (int month = 0; month < months->count(); ++month)
        names << months->itemText(month);
    QCOMPARE(names, (QStringList{"January", "February", "March", "April", "May", "June", "July", "August", "September",
                                 "October", "November", "December"}));
}

void TestTBReport::PageButtonsNameThePage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("description");

    // The page enum is stored as an int because the column is declared as int and compared with
    // CurrentPage().
    QTest::newRow("Summary Stats") << "btnSummary" << int(TfmTBReport::PageSummary) << "[Summary Stats]";
    QTest::newRow("Monthly Transfer") << "btnMonthly" << int(TfmTBReport::PageMonthly) << "[Monthly Transfer]";
    QTest::newRow("Yearly Transfer") << "btnYearlyTransfer" << int(TfmTBReport::PageYearly) << "[Yearly Transfer]";
    QTest::newRow("Session Log") << "btnSessionLog" << int(TfmTBReport::PageSessionLog) << "[Session Log]";
}

void TestTBReport::PageButtonsNameThePage()
{
    QFETCH(QString, button);
    QFETCH(int, page);
    QFETCH(QString, description);

    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    // From another page than the button's.
    const QString other =
        page == TfmTBReport::PageYearly ? QStringLiteral("btnMonthly") : QStringLiteral("btnYearlyTransfer");
    reports->findChild<QPushButton*>(other)->click();
    reports->findChild<QPushButton*>(button)->click();
    QCOMPARE(reports->CurrentPage(), page);
    QCOMPARE(Label(*reports, "lblActiveTabDesc"), description);
    // The button being checked marks the page it names as the one shown.
    QVERIFY(reports->findChild<QPushButton*>(button)->isChecked());
}

void TestTBReport::ReportsReturnsToTheSummary()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    reports->findChild<QPushButton*>(QStringLiteral("btnSessionLog"))->click();
    QCOMPARE(reports->CurrentPage(), int(TfmTBReport::PageSessionLog));
    QCOMPARE(Label(*reports, "lblActiveTabDesc"), QStringLiteral("[Session Log]"));
    // Close hides the window; the pointer stays valid and is reused when the window is opened
    // again.
    reports->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    QVERIFY(!reports->isVisible());

    OpenReports(*window);
    QVERIFY(reports->isVisible());
    // Opening again returns to the Summary page, whichever page was shown when the window was
    // closed.
    QCOMPARE(reports->CurrentPage(), int(TfmTBReport::PageSummary));
    QCOMPARE(Label(*reports, "lblActiveTabDesc"), QStringLiteral("[Summary Stats]"));
}

void TestTBReport::LiveTotalsWhileHidden()
{
    FakeEnvironment env;
    // Eleven scripted readings of one interface row, each raising its two byte counters by 2 MB
    // and 1 MB from a base of 1000.
    for (int i = 0; i <= 10; ++i)
        env.Table.Append(ScriptedReading{
            TableResult::Success, {InterfaceRow{2, uint64_t(1000 + i * 2 * MB), uint64_t(1000 + i * MB), "eth0"}}, false});
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    reports->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();

    RunSeconds(*window, env, 10);
    QVERIFY(!reports->isVisible());
    const qint64 received = window->Model().Rates().SessionRx;
    const qint64 sent = window->Model().Rates().SessionTx;
    // Only lower bounds are checked, so the test does not depend on exactly how many readings fall
    // in the ten seconds.
    QVERIFY(received >= 9 * 2 * MB && sent >= 9 * MB);
    // The labels follow the model's session totals while the window is hidden; the current row
    // uses two decimals (FormatBytes2).
    QCOMPARE(Label(*reports, "lblCurrentD"), FormatBytes2(received));
    QCOMPARE(Label(*reports, "lblCurrentU"), FormatBytes2(sent));
    QCOMPARE(Label(*reports, "lblCurrentT"), FormatBytes2(received + sent));
    // The current duration matches the main window's own duration text.
    QCOMPARE(Label(*reports, "lblCurrentTm"), Text(*window, "lblDuration"));
    // The session in progress counts in every period, with its duration.
    for (const char* cell : {"lblTodayD", "lblWeekD", "lblMonthD", "lblYearD"})
        QCOMPARE(Label(*reports, cell), FormatBytes1(received));
    // The record ends at this tick; the session's duration was taken just before.
    QCOMPARE(Label(*reports, "lblYearTm"), QStringLiteral("00:00:10"));
}

void TestTBReport::CurrentRowHasTwoDecimals()
{
    FakeEnvironment env;
    WriteLog(env, {{At(2026, 12, 12, 8), 60, 1536 * 1024, 0, {}}});
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    reports->LiveUpdate(0, 0, 1536 * 1024);
    QCOMPARE(Label(*reports, "lblCurrentD"), FormatBytes2(1536 * 1024));
    QCOMPARE(Label(*reports, "lblTodayD"), FormatBytes1(1536 * 1024));
    QVERIFY(Label(*reports, "lblCurrentD") != Label(*reports, "lblTodayD"));
}

// Registers the session list type so QTest can use it as a data column.
Q_DECLARE_METATYPE(Sessions)

void TestTBReport::SummaryShowsEachDateOnce_data()
{
    QTest::addColumn<Sessions>("sessions");
    QTest::addColumn<QList<QDate>>("days");
    QTest::addColumn<QList<qreal>>("receivedMB");

    // Today is 12 December 2026; the session in progress started today with no bytes yet.
    const auto december = [](int day, int hour = 12) { return At(2026, 12, day, hour); };
    // The log is out of date order and holds two sessions dated after the current day, not next to
    // each other. They merge into one bar of 5 + 11 = 16 MB, placed leftmost as the newest date,
    // then 7 and 3.
    QTest::newRow("clock set back") << Sessions{{december(11), 60, 3 * MB, MB, {}},
                                                {december(13), 60, 5 * MB, 2 * MB, {}},
                                                {december(12, 8), 60, 7 * MB, MB, {}},
                                                {december(13, 14), 60, 11 * MB, MB, {}}}
                                    << QList<QDate>{QDate(2026, 12, 13), QDate(2026, 12, 12), QDate(2026, 12, 11)}
                                    << QList<qreal>{16, 7, 3};
    // The current day's logged session and the session in progress share one bar of 126 MB, even
    // though an older day's record follows in the log.
    QTest::newRow("today split by an older day")
        << Sessions{{december(12, 8), 60, 126 * MB, MB, {}}, {december(9), 60, 4 * MB, MB, {}}}
        << QList<QDate>{QDate(2026, 12, 12), QDate(2026, 12, 9)} << QList<qreal>{126, 4};
}

// Each date a bar of its own, newest left, with every session of it: as the Monthly page and the
// live totals count them.
void TestTBReport::SummaryShowsEachDateOnce()
{
    QFETCH(Sessions, sessions);
    QFETCH(QList<QDate>, days);
    QFETCH(QList<qreal>, receivedMB);

    FakeEnvironment env;
    WriteLog(env, sessions);
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    // The charts must finish laying out before their drawn labels are read.
    Settle();

    QStringList labels;
    for (const QDate& day : days)
        labels << FormatShortDate(day);
    const Bars received = ChartBars(*reports, "chartSummaryRx");
    QCOMPARE(received.Labels, labels);
    QCOMPARE(received.Values, receivedMB);
    // Both charts must draw exactly these date labels, with no texts left over from the
    // placeholder categories.
    QCOMPARE(DrawnLabels(*reports, "chartSummaryRx", Qt::Horizontal), labels);
    QCOMPARE(DrawnLabels(*reports, "chartSummaryTx", Qt::Horizontal), labels);
    QCOMPARE(ChartBars(*reports, "chartSummaryTx").Values.size(), days.size());

    const auto* pie = qobject_cast<QPieSeries*>(
        reports->findChild<QChartView*>(QStringLiteral("chartPieSummary"))->chart()->series().value(0));
    // The first slice is the received sum: 16 + 7 + 3 = 26 in the first row.
    QCOMPARE(pie->slices().at(0)->value(), std::accumulate(receivedMB.cbegin(), receivedMB.cend(), 0.0));

    // The Monthly page shows December, the current month.
    const QList<qreal> monthly = ChartBars(*reports, "chartMonthRx").Values;
    for (int i = 0; i < days.size(); ++i)
        QCOMPARE(monthly.value(days[i].day() - 1), receivedMB[i]);
    const int today = int(days.indexOf(QDate(2026, 12, 12)));
    // indexOf finds the current day's position in the expected dates; its megabytes, multiplied
    // back into bytes, are what the Today cell shows.
    QCOMPARE(Label(*reports, "lblTodayD"), FormatBytes1(qint64(receivedMB.value(today)) * MB));
}

void TestTBReport::YearListsHoldTheLogsYears()
{
    FakeEnvironment env;
    WriteLog(env, {{At(2024, 2, 5), 60, 4 * MB, 1 * MB, {}}, {At(2024, 4, 1), 60, 2 * MB, 1 * MB, {}}});
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);

    QComboBox* yearly = List(*reports, "cmbYearlyYears");
    // Two years: the one in the log and the current year, which is selected even though only the
    // session in progress falls in it.
    QCOMPARE(yearly->count(), 2);
    QCOMPARE(yearly->itemText(0), QStringLiteral("2024"));
    QCOMPARE(yearly->currentText(), QStringLiteral("2026"));
    QCOMPARE(List(*reports, "cmbYears")->currentText(), QStringLiteral("2026"));
    QCOMPARE(List(*reports, "cmbMonths")->currentText(), QStringLiteral("December"));
    // The year chart has a bar only for months with sessions, labelled by short month name.
    QCOMPARE(ChartBars(*reports, "chartYearRx").Labels, QStringList{QStringLiteral("Dec")});

    yearly->setCurrentIndex(0);
    // Choosing the earlier year redraws the chart at once: February with 4 MB and April with 2 MB,
    // the two months logged.
    QCOMPARE(ChartBars(*reports, "chartYearRx").Labels, (QStringList{"Feb", "Apr"}));
    QCOMPARE(ChartBars(*reports, "chartYearRx").Values, (QList<qreal>{4, 2}));
    QCOMPARE(Label(*reports, "lblDataRxYear"), QStringLiteral("Data Received per month for 2024 (MegaBytes per day)"));
    QCOMPARE(Label(*reports, "lblDataTxYear"), QStringLiteral("Data Sent per month for 2024 (MegaBytes per day)"));

    // The choice holds at the next showing; the month list goes back to the current month.
    List(*reports, "cmbMonths")->setCurrentIndex(0);
    // Reopening keeps the chosen year on the yearly page but resets the month list to the current
    // month.
    OpenReports(*window);
    QCOMPARE(yearly->currentText(), QStringLiteral("2024"));
    QCOMPARE(ChartBars(*reports, "chartYearRx").Labels, (QStringList{"Feb", "Apr"}));
    QCOMPARE(List(*reports, "cmbMonths")->currentText(), QStringLiteral("December"));
}

void TestTBReport::MonthChartsFollowTheYearList_data()
{
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QList<qreal>>("november");
    QTest::addColumn<QList<qreal>>("december");

    // Bars run from day 1 to the last day with a session, so November of the earlier year has five
    // bars (4 MB on the 5th) and its December two.
    QTest::newRow("an earlier year") << QStringList{"2024"} << QList<qreal>{0, 0, 0, 0, 4} << QList<qreal>{0, 8};
    // Moving to the earlier year and back must show the current year's figures again: 6 MB on the
    // 3rd of November, and twelve empty December days up to the current day.
    QTest::newRow("back to this year") << QStringList{"2024", "2026"} << QList<qreal>{0, 0, 6} << QList<qreal>(12, 0);
}

// The month charts are those of the year chosen in the list, at each change of it and at the
// next showing, which goes back to the current month.
void TestTBReport::MonthChartsFollowTheYearList()
{
    QFETCH(QStringList, years);
    QFETCH(QList<qreal>, november);
    QFETCH(QList<qreal>, december);

    FakeEnvironment env;
    WriteLog(env, {{At(2024, 11, 5), 60, 4 * MB, MB, {}},
                   {At(2024, 12, 2), 60, 8 * MB, MB, {}},
                   {At(2026, 11, 3), 60, 6 * MB, MB, {}}});
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    QComboBox* yearList = List(*reports, "cmbYears");
    QCOMPARE(yearList->currentText(), QStringLiteral("2026"));
    // Index 10 selects November.
    List(*reports, "cmbMonths")->setCurrentIndex(10);

    for (const QString& year : years)
        yearList->setCurrentIndex(yearList->findText(year));
    const QString year = years.constLast();
    QCOMPARE(yearList->currentText(), year);
    QCOMPARE(ChartBars(*reports, "chartMonthRx").Values, november);
    QCOMPARE(ChartBars(*reports, "chartMonthTx").Values.size(), november.size());
    QCOMPARE(Label(*reports, "lblDataRxMonth"),
             QStringLiteral("Data Received for November %1 (MegaBytes per day)").arg(year));
    QCOMPARE(Label(*reports, "lblDataTxMonth"),
             QStringLiteral("Data Sent for November %1 (MegaBytes per day)").arg(year));

    // After reopening, the year choice is kept while the month goes back to December, and the
    // charts and captions follow both.
    OpenReports(*window);
    QCOMPARE(yearList->currentText(), year);
    QCOMPARE(List(*reports, "cmbMonths")->currentText(), QStringLiteral("December"));
    QCOMPARE(ChartBars(*reports, "chartMonthRx").Values, december);
    QCOMPARE(Label(*reports, "lblDataRxMonth"),
             QStringLiteral("Data Received for December %1 (MegaBytes per day)").arg(year));
}

void TestTBReport::MonthChartFillsTheGaps()
{
    FakeEnvironment env;
    WriteLog(env, {{At(2026, 11, 3), 60, 3 * MB, 1 * MB, {}}, {At(2026, 11, 6), 60, 6 * MB, 2 * MB, {}}});
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);

    // November holds sessions on the 3rd and the 6th, so six bars are drawn, with zeros filling
    // the days between.
    List(*reports, "cmbMonths")->setCurrentIndex(10);
    const Bars received = ChartBars(*reports, "chartMonthRx");
    QCOMPARE(received.Values, (QList<qreal>{0, 0, 3, 0, 0, 6}));
    // Each category is its day number: index 3 is labelled "4".
    QCOMPARE(received.Labels.value(3), QStringLiteral("4"));
    QCOMPARE(ChartBars(*reports, "chartMonthTx").Values, (QList<qreal>{0, 0, 1, 0, 0, 2}));
    QCOMPARE(Label(*reports, "lblDataRxMonth"), QStringLiteral("Data Received for November 2026 (MegaBytes per day)"));
    QCOMPARE(Label(*reports, "lblDataTxMonth"), QStringLiteral("Data Sent for November 2026 (MegaBytes per day)"));

    // A month without records: empty charts under the new captions.
    List(*reports, "cmbMonths")->setCurrentIndex(5);
    QVERIFY(ChartBars(*reports, "chartMonthRx").Values.isEmpty());
    QCOMPARE(Label(*reports, "lblDataRxMonth"), QStringLiteral("Data Received for June 2026 (MegaBytes per day)"));
}

void TestTBReport::MonthLabelsAreDayNumbers_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");

    // The month is 1-based here, chosen by index month - 1. October and November run to their last
    // day because a session falls on it.
    QTest::newRow("31 days") << 10 << 31;
    QTest::newRow("30 days") << 11 << 30;
    // September stops at the 6th, its last session; June has none.
    QTest::newRow("the 3rd and the 6th") << 9 << 6;
    QTest::newRow("no session in the month") << 6 << 0;
}

// Every day of the month is labelled, readably, with its number; a month without sessions leaves
// no labels of the month before under its empty charts.
void TestTBReport::MonthLabelsAreDayNumbers()
{
    QFETCH(int, month);
    QFETCH(int, days);

    FakeEnvironment env;
    WriteLog(env, {{At(2026, 9, 3), 60, MB, MB, {}},
                   {At(2026, 9, 6), 60, MB, MB, {}},
                   {At(2026, 10, 1), 60, MB, MB, {}},
                   {At(2026, 10, 31), 60, MB, MB, {}},
                   {At(2026, 11, 2), 60, MB, MB, {}},
                   {At(2026, 11, 30), 60, MB, MB, {}}});
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    reports->findChild<QPushButton*>(QStringLiteral("btnMonthly"))->click();
    QComboBox* months = List(*reports, "cmbMonths");
    // From a month of 31 labelled days.
    months->setCurrentIndex(months->currentIndex() == 9 ? 8 : 9);
    // Layout is completed after each change, so the labels read below come from the final month.
    Settle();
    months->setCurrentIndex(month - 1);
    Settle();

    QStringList numbers;
    for (int day = 1; day <= days; ++day)
        numbers << QString::number(day);
    for (const char* chart : {"chartMonthRx", "chartMonthTx"}) {
        QCOMPARE(ChartBars(*reports, chart).Labels, numbers);
        // The drawn bottom labels must match the categories, with none kept or cut from the month
        // shown before.
        QCOMPARE(DrawnLabels(*reports, chart, Qt::Horizontal), numbers);
    }
}

void TestTBReport::SessionLogListsEverySession()
{
    FakeEnvironment env;
    WriteLog(env, {{At(2026, 12, 1), 90, 2000, 500, QStringLiteral("203.0.113.7")}});
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    const QAbstractItemModel* rows = reports->findChild<QAbstractItemView*>(QStringLiteral("lvLog"))->model();
    // One logged session gives two rows; only the first is checked, across all seven columns.
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->columnCount(), 7);
    QStringList first;
    for (int column = 0; column < 7; ++column)
        first << rows->index(0, column).data().toString();
    // The column order follows the captions: date, time, duration (90 s as 00:01:30), upload taken
    // from the sent bytes, download from the received bytes, then local and remote IP.
    QCOMPARE(first, (QStringList{FormatShortDate(QDate(2026, 12, 1)), FormatLongTime(QTime(12, 0)),
                                 QStringLiteral("00:01:30"), QStringLiteral("500 bytes"), FormatBytes1(2000),
                                 QStringLiteral("192.168.1.20"), QStringLiteral("203.0.113.7")}));
}

void TestTBReport::ExportWritesTheSevenFields()
{
    FakeEnvironment env;
    WriteLog(env, {{At(2026, 12, 1), 90, 2000, 500, QStringLiteral("203.0.113.7")}});
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    // The save answer has no extension; the file is looked for with .csv added.
    const QString target = env.Folders.path() + QStringLiteral("/sessions");
    env.SaveAnswers << target;
    const int queued = window->Model().StatusTicker().QueueLength();
    reports->findChild<QPushButton*>(QStringLiteral("btnExport"))->click();

    // The save dialog is asked once, with the caption and the filter joined by "|".
    QCOMPARE(env.SaveDialogs, QStringList{QStringLiteral("Export Log to CSV|Excel .csv (*.csv)")});
    QVERIFY(window->Ticking());
    QCOMPARE(env.Messages.value(0), QStringLiteral("Export to CSV file complete."));
    const QList<QByteArray> lines = ReadFile(target + QStringLiteral(".csv")).split('\n');
    // Two data lines and the empty piece after the final newline.
    QCOMPARE(lines.size(), 3);
    // Each field is quoted and fields are separated by a comma and a space; the line ends in a
    // carriage return before the newline.
    const QString expected = QStringLiteral("\"%1\", \"%2\", \"00:01:30\", \"500 bytes\", \"%3\", \"192.168.1.20\", "
                                            "\"203.0.113.7\"\r")
                                 .arg(FormatShortDate(QDate(2026, 12, 1)), FormatLongTime(QTime(12, 0)), FormatBytes1(2000));
    QCOMPARE(QString::fromUtf8(lines.at(0)), expected);
    // The reports window tells no ticker message.
    QCOMPARE(window->Model().StatusTicker().QueueLength(), queued);
}

void TestTBReport::TabLeavesTheList_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("focused");

    // In reading order: Close on the top bar, the page buttons down the left, the list, Export,
    // the web link on the bottom bar.
    QTest::newRow("Tab: the next control") << int(Qt::Key_Tab) << 1 << "btnExport";
    QTest::newRow("Shift+Tab: the previous control") << int(Qt::Key_Backtab) << 1 << "btnSessionLog";
    QTest::newRow("two Tabs: the web link") << int(Qt::Key_Tab) << 2 << "lblWeb";
    QTest::newRow("three Tabs: round to the top") << int(Qt::Key_Tab) << 3 << "btnClose";
    // The page buttons are one stop, at the page shown; the arrow keys move among them.
    QTest::newRow("two Shift+Tabs: past the page buttons") << int(Qt::Key_Backtab) << 2 << "btnClose";
}

void TestTBReport::TabLeavesTheList()
{
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(QString, focused);

    FakeEnvironment env;
    WriteLog(env, {{At(2026, 12, 1), 90, 2000, 500, {}}, {At(2026, 12, 2), 90, 2000, 500, {}}});
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    reports->findChild<QPushButton*>(QStringLiteral("btnSessionLog"))->click();
    // The window has to be active for focus and key presses to move between its widgets.
    reports->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(reports));
    auto* list = reports->findChild<QAbstractItemView*>(QStringLiteral("lvLog"));
    list->setFocus(Qt::TabFocusReason);
    // The list is given a current row so that it holds focus with an item selected before the keys
    // are pressed.
    list->setCurrentIndex(list->model()->index(0, 0));
    QCOMPARE(QApplication::focusWidget(), list);

    for (int press = 0; press < presses; ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

void TestTBReport::ModuleMakesTheWindow()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    QString error;
    // The module is loaded from the folder named by the build's REPORT_MODULE_DIR; any failure
    // text is shown with the check.
    ReportWindowMaker maker = LoadReportModule({QStringLiteral(REPORT_MODULE_DIR)}, &error);
    QVERIFY2(maker, qPrintable(error));
    window->SetReportWindowMaker(std::move(maker));
    Click(*window, "btnReport");
    ReportWindow* reports = window->Reports();
    QVERIFY(reports);
    // The window comes from the module, so its class is checked by name instead of by a cast.
    QCOMPARE(reports->metaObject()->className(), "TfmTBReport");
    QCOMPARE(reports->windowTitle(), QStringLiteral("Tallybird Reports"));
    QVERIFY(reports->isVisible());
    RunSeconds(*window, env, 2);
    // Two seconds of ticks with the window open raise no message.
    QVERIFY(env.Messages.isEmpty());
}

void TestTBReport::MissingModuleIsTold()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    // Without a maker the window loads the module from beside the test, where there is none.
    Click(*window, "btnReport");
    QVERIFY(!window->Reports());
    QCOMPARE(env.Messages.size(), 1);
    // The message starts with a fixed prefix and must name the module, so the user can see which
    // file is missing.
    QVERIFY(env.Messages.constFirst().startsWith(QStringLiteral("The reports could not be opened: ")));
    QVERIFY2(env.Messages.constFirst().contains(QStringLiteral("tallybird-reports")),
             qPrintable(env.Messages.constFirst()));
    // The failure leaves the main window ticking.
    QVERIFY(window->Ticking());
}

// QTEST_MAIN provides main() and the application; the moc output is included because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestTBReport)
#include "TestTBReport.moc"
