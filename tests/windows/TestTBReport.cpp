// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEnvironment.h"
#include "Globals.h"
#include "LogFile.h"
#include "Main.h"
#include "TBReport.h"
#include "TestFiles.h"
#include "WindowDriver.h"

#include <QAbstractItemView>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTest>

#include <memory>

class TestTBReport : public QObject {
    Q_OBJECT

private slots:
    void OpeningAnimationThenFigures();
    void LaterShowingsLoadAfterOneStep();
    void ReportsReturnsToTheSummary();
    void LiveTotalsWhileHidden();
    void CurrentRowHasTwoDecimals();
    void YearListsHoldTheLogsYears();
    void MonthChartFillsTheGaps();
    void SessionLogListsEverySession();
    void ExportWritesTheSevenFields();
    void ModuleMakesTheWindow();
    void MissingModuleIsTold();
};

namespace {

constexpr qint64 MB = 1024 * 1024;

struct Session {
    QDateTime Start;
    int Seconds;
    qint64 Received;
    qint64 Sent;
    QString RemoteIP;
};

// A log of finished sessions in the data folder, for the window to load at start.
void WriteLog(const FakeEnvironment& env, const QList<Session>& sessions)
{
    QVERIFY(QDir().mkpath(env.DataFolder()));
    RecordList log(env.DataFolder());
    for (const Session& session : sessions) {
        const int index = log.CreateRecord();
        log.ChangeRecord(index, [&](TAccessLog& record) {
            record.SetStartTime(ToDateTimeValue(session.Start));
            record.SetEndTime(ToDateTimeValue(session.Start.addSecs(session.Seconds)));
            record.SetBytesReceived(session.Received);
            record.SetBytesSent(session.Sent);
            record.SetLocalIP(QStringLiteral("192.168.1.20"));
            record.SetRemoteIP(session.RemoteIP);
        });
        log.AppendRecord(index);
    }
}

QDateTime At(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// The window made in the test's own code, as the module would make it.
void MakeReportsHere(TfmMain& window)
{
    window.SetReportWindowMaker([](const ReportWindowContext& context) {
        return new TfmTBReport(context.Records, context.Env, context.PauseTick, context.ResumeTick, context.Parent);
    });
}

TfmTBReport* ReportsOf(const TfmMain& window)
{
    return static_cast<TfmTBReport*>(window.Reports());
}

TfmTBReport* OpenReports(TfmMain& window)
{
    MakeReportsHere(window);
    Click(window, "btnReport");
    TfmTBReport* reports = ReportsOf(window);
    if (reports) {
        while (reports->Animating())
            reports->tmr250Timer();
    }
    return reports;
}

struct Bars {
    QStringList Labels;
    QList<qreal> Values;
    QColor Color;
};

Bars ChartBars(const TfmTBReport& reports, const char* name)
{
    const auto* view = reports.findChild<QChartView*>(QString::fromLatin1(name));
    if (!view)
        return {};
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

QString Label(const TfmTBReport& reports, const char* name)
{
    const auto* label = reports.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QComboBox* List(const TfmTBReport& reports, const char* name)
{
    return reports.findChild<QComboBox*>(QString::fromLatin1(name));
}

} // namespace

void TestTBReport::OpeningAnimationThenFigures()
{
    FakeEnvironment env;
    WriteLog(env, {{At(2026, 12, 3), 600, 3 * MB, 1 * MB, {}}, {At(2026, 12, 10), 600, 5 * MB, 2 * MB, {}}});
    const std::unique_ptr<TfmMain> window = Started(env);

    MakeReportsHere(*window);
    Click(*window, "btnReport");
    TfmTBReport* reports = ReportsOf(*window);
    QVERIFY(reports && reports->isVisible() && reports->Animating());
    QCOMPARE(reports->windowTitle(), QStringLiteral("Tallybird Reports"));
    QCOMPARE(reports->size(), QSize(960, 678));
    QCOMPARE(ChartBars(*reports, "chartSummaryRx").Labels,
             (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    QCOMPARE(ChartBars(*reports, "chartSummaryRx").Values, (QList<qreal>{1000, 6000, 0, 2000, 4000, 0, 6000}));

    // Eight steps of 100 ms; the placeholder bars move until the last, which loads the figures.
    for (int step = 1; step < 8; ++step)
        reports->tmr250Timer();
    QVERIFY(reports->Animating());
    QCOMPARE(ChartBars(*reports, "chartSummaryTx").Values, (QList<qreal>{4000, 1500, 3500, 4500, 1000, 3500, 1500}));
    reports->tmr250Timer();
    QVERIFY(!reports->Animating());

    // The session in progress started today; the two logged days follow, newest left.
    const QStringList days{FormatShortDate(QDate(2026, 12, 12)), FormatShortDate(QDate(2026, 12, 10)),
                           FormatShortDate(QDate(2026, 12, 3))};
    const Bars received = ChartBars(*reports, "chartSummaryRx");
    QCOMPARE(received.Labels, days);
    QCOMPARE(received.Values, (QList<qreal>{0, 5, 3}));
    QCOMPARE(received.Color, QColor(255, 0, 0));
    const Bars sent = ChartBars(*reports, "chartSummaryTx");
    QCOMPARE(sent.Values, (QList<qreal>{0, 2, 1}));
    QCOMPARE(sent.Color, QColor(0, 255, 0));

    const auto* pie = qobject_cast<QPieSeries*>(
        reports->findChild<QChartView*>(QStringLiteral("chartPieSummary"))->chart()->series().value(0));
    QVERIFY(pie);
    QCOMPARE(pie->count(), 2);
    QCOMPARE(pie->slices().at(0)->value(), 8.0);
    QCOMPARE(pie->slices().at(0)->color(), QColor(255, 0, 0));
    QCOMPARE(pie->slices().at(1)->value(), 3.0);
    QCOMPARE(pie->slices().at(1)->color(), QColor(0, 255, 0));

    QCOMPARE(Label(*reports, "lblDate"),
             QLocale().toString(QDate(2026, 12, 12), QStringLiteral("dddd, MMMM d, yyyy")) +
                 QStringLiteral("    (Week Number: 50)"));
    QCOMPARE(Label(*reports, "lblMonthD"), FormatBytes1(8 * MB));
    QCOMPARE(Label(*reports, "lblMonthU"), FormatBytes1(3 * MB));
    QCOMPARE(Label(*reports, "lblMonthT"), FormatBytes1(11 * MB));
    QCOMPARE(Label(*reports, "lblWeekD"), FormatBytes1(5 * MB));
    QCOMPARE(Label(*reports, "lblTodayD"), FormatBytes1(0));
}

void TestTBReport::LaterShowingsLoadAfterOneStep()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    QVERIFY(reports);
    Click(*window, "btnReport");
    QCOMPARE(ReportsOf(*window), reports);
    QVERIFY(reports->Animating());
    reports->tmr250Timer();
    QVERIFY(!reports->Animating());
}

void TestTBReport::ReportsReturnsToTheSummary()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    reports->findChild<QPushButton*>(QStringLiteral("btnSessionLog"))->click();
    QCOMPARE(reports->CurrentPage(), int(TfmTBReport::PageSessionLog));
    QCOMPARE(Label(*reports, "lblActiveTabDesc"), QStringLiteral("[Session Log]"));
    reports->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    QVERIFY(!reports->isVisible());

    OpenReports(*window);
    QVERIFY(reports->isVisible());
    QCOMPARE(reports->CurrentPage(), int(TfmTBReport::PageSummary));
    QCOMPARE(Label(*reports, "lblActiveTabDesc"), QStringLiteral("[Summary Stats]"));
}

void TestTBReport::LiveTotalsWhileHidden()
{
    FakeEnvironment env;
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
    QVERIFY(received >= 9 * 2 * MB && sent >= 9 * MB);
    QCOMPARE(Label(*reports, "lblCurrentD"), FormatBytes2(received));
    QCOMPARE(Label(*reports, "lblCurrentU"), FormatBytes2(sent));
    QCOMPARE(Label(*reports, "lblCurrentT"), FormatBytes2(received + sent));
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

void TestTBReport::YearListsHoldTheLogsYears()
{
    FakeEnvironment env;
    WriteLog(env, {{At(2024, 2, 5), 60, 4 * MB, 1 * MB, {}}, {At(2024, 4, 1), 60, 2 * MB, 1 * MB, {}}});
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);

    QComboBox* yearly = List(*reports, "cmbYearlyYears");
    QCOMPARE(yearly->count(), 2);
    QCOMPARE(yearly->itemText(0), QStringLiteral("2024"));
    QCOMPARE(yearly->currentText(), QStringLiteral("2026"));
    QCOMPARE(List(*reports, "cmbYears")->currentText(), QStringLiteral("2026"));
    QCOMPARE(List(*reports, "cmbMonths")->currentText(), QStringLiteral("December"));
    QCOMPARE(ChartBars(*reports, "chartYearRx").Labels, QStringList{QStringLiteral("Dec")});

    yearly->setCurrentIndex(0);
    QCOMPARE(ChartBars(*reports, "chartYearRx").Labels, (QStringList{"Feb", "Apr"}));
    QCOMPARE(ChartBars(*reports, "chartYearRx").Values, (QList<qreal>{4, 2}));
    QCOMPARE(Label(*reports, "lblDataRxYear"), QStringLiteral("Data Received per month for 2024 (MegaBytes per day)"));
    QCOMPARE(Label(*reports, "lblDataTxYear"), QStringLiteral("Data Sent per month for 2024 (MegaBytes per day)"));

    // The choice holds at the next showing; the month list goes back to the current month.
    List(*reports, "cmbMonths")->setCurrentIndex(0);
    OpenReports(*window);
    QCOMPARE(yearly->currentText(), QStringLiteral("2024"));
    QCOMPARE(ChartBars(*reports, "chartYearRx").Labels, (QStringList{"Feb", "Apr"}));
    QCOMPARE(List(*reports, "cmbMonths")->currentText(), QStringLiteral("December"));
}

void TestTBReport::MonthChartFillsTheGaps()
{
    FakeEnvironment env;
    WriteLog(env, {{At(2026, 11, 3), 60, 3 * MB, 1 * MB, {}}, {At(2026, 11, 6), 60, 6 * MB, 2 * MB, {}}});
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);

    List(*reports, "cmbMonths")->setCurrentIndex(10);
    const Bars received = ChartBars(*reports, "chartMonthRx");
    QCOMPARE(received.Values, (QList<qreal>{0, 0, 3, 0, 0, 6}));
    QCOMPARE(received.Labels.value(3), FormatShortDate(QDate(2026, 11, 4)));
    QCOMPARE(ChartBars(*reports, "chartMonthTx").Values, (QList<qreal>{0, 0, 1, 0, 0, 2}));
    QCOMPARE(Label(*reports, "lblDataRxMonth"), QStringLiteral("Data Received for November 2026 (MegaBytes per day)"));
    QCOMPARE(Label(*reports, "lblDataTxMonth"), QStringLiteral("Data Sent for November 2026 (MegaBytes per day)"));

    // A month without records: empty charts under the new captions.
    List(*reports, "cmbMonths")->setCurrentIndex(5);
    QVERIFY(ChartBars(*reports, "chartMonthRx").Values.isEmpty());
    QCOMPARE(Label(*reports, "lblDataRxMonth"), QStringLiteral("Data Received for June 2026 (MegaBytes per day)"));
}

void TestTBReport::SessionLogListsEverySession()
{
    FakeEnvironment env;
    WriteLog(env, {{At(2026, 12, 1), 90, 2000, 500, QStringLiteral("203.0.113.7")}});
    const std::unique_ptr<TfmMain> window = Started(env);
    TfmTBReport* reports = OpenReports(*window);
    const QAbstractItemModel* rows = reports->findChild<QAbstractItemView*>(QStringLiteral("lvLog"))->model();
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->columnCount(), 7);
    QStringList first;
    for (int column = 0; column < 7; ++column)
        first << rows->index(0, column).data().toString();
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
    const QString target = env.Folders.path() + QStringLiteral("/sessions");
    env.SaveAnswers << target;
    const int queued = window->Model().StatusTicker().QueueLength();
    reports->findChild<QPushButton*>(QStringLiteral("btnExport"))->click();

    QCOMPARE(env.SaveDialogs, QStringList{QStringLiteral("Export Log to CSV|Excel .csv (*.csv)")});
    QVERIFY(window->Ticking());
    QCOMPARE(env.Messages.value(0), QStringLiteral("Export to CSV file complete."));
    const QList<QByteArray> lines = ReadFile(target + QStringLiteral(".csv")).split('\n');
    QCOMPARE(lines.size(), 3);
    const QString expected = QStringLiteral("\"%1\", \"%2\", \"00:01:30\", \"500 bytes\", \"%3\", \"192.168.1.20\", "
                                            "\"203.0.113.7\"\r")
                                 .arg(FormatShortDate(QDate(2026, 12, 1)), FormatLongTime(QTime(12, 0)), FormatBytes1(2000));
    QCOMPARE(QString::fromUtf8(lines.at(0)), expected);
    // The reports window tells no ticker message.
    QCOMPARE(window->Model().StatusTicker().QueueLength(), queued);
}

void TestTBReport::ModuleMakesTheWindow()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    QString error;
    ReportWindowMaker maker = LoadReportModule({QStringLiteral(REPORT_MODULE_DIR)}, &error);
    QVERIFY2(maker, qPrintable(error));
    window->SetReportWindowMaker(std::move(maker));
    Click(*window, "btnReport");
    ReportWindow* reports = window->Reports();
    QVERIFY(reports);
    QCOMPARE(reports->metaObject()->className(), "TfmTBReport");
    QCOMPARE(reports->windowTitle(), QStringLiteral("Tallybird Reports"));
    QVERIFY(reports->isVisible());
    RunSeconds(*window, env, 2);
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
    QVERIFY(env.Messages.constFirst().startsWith(QStringLiteral("The reports could not be opened: ")));
    QVERIFY2(env.Messages.constFirst().contains(QStringLiteral("tallybird-reports")),
             qPrintable(env.Messages.constFirst()));
    QVERIFY(window->Ticking());
}

QTEST_MAIN(TestTBReport)
#include "TestTBReport.moc"
