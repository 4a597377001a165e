// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEnvironment.h"
#include "FileSizeLimit.h"
#include "Globals.h"
#include "LogFile.h"
#include "Main.h"
#include "TestFiles.h"
#include "WindowDriver.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

// Checks the session log, the periodic and exit writes, the midnight split, timer resets,
// clearing, deleting and exporting, the quota, and how write failures are reported, all on a
// scripted clock and traffic table.
class TestSessionRecording : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void FirstRunWritesOneEmptyRecord();
    void PeriodicWriteTicks_data();
    void PeriodicWriteTicks();
    void ExitFinishesTheRecord();
    void RunAcrossMidnightSplits();
    void TimerResetMovesTheStart();
    void ClearAndRestart_data();
    void ClearAndRestart();
    void DeleteRows_data();
    void DeleteRows();
    void Export_data();
    void Export();
    void ExportTwiceWritesTheListAsFilled();
    void QuotaOfZeroReachedAtTheSixteenthTick();
    void QuotaButtonsAndFile();

    void FailedWritesToldOnceInTheTicker();
    void FailedAppendAtMidnightKeepsBothDays();
    void FailedDeleteChangesNothing();
    void ExitWithUnwritableSettings_data();
    void ExitWithUnwritableSettings();
    void OversizedLogMovedAsideAtStart();
};

namespace {

constexpr uint32_t RxPerTick = 1000;
constexpr uint32_t TxPerTick = 100;

// A scripted table with steady traffic for `ticks` readings after the first.
void ScriptTraffic(FakeEnvironment& env, int ticks)
{
    // The loop writes ticks + 1 readings, and the first one only sets the counters. With ticks = 2
    // the received counter reads 5000, 6000, 7000, giving 2000 bytes over two ticks.
    for (int i = 0; i <= ticks; ++i) {
        env.Table.Append(ScriptedReading{
            TableResult::Success, {InterfaceRow{2, 5000 + i * RxPerTick, 5000 + i * TxPerTick, "eth0"}}, false});
    }
}

// The log file as a fresh run would load it.
std::unique_ptr<RecordList> LoadedLog(const FakeEnvironment& env)
{
    // A separate RecordList reads the file, so the checks see what is on disk, not the window's
    // memory.
    auto log = std::make_unique<RecordList>(env.DataFolder());
    log->LoadLog();
    return log;
}

qint64 FileSize(const QString& path)
{
    return QFileInfo(path).size();
}

QAbstractItemModel* SessionList(const TfmMain& window)
{
    return window.findChild<QAbstractItemView*>(QStringLiteral("lvLog"))->model();
}

QStringList Row(const TfmMain& window, int index)
{
    // Row returns the shown text of every column of one row, in column order.
    const QAbstractItemModel* list = SessionList(window);
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->index(index, column).data().toString();
    return texts;
}

int RowCount(const TfmMain& window)
{
    return SessionList(window)->rowCount();
}

} // namespace

void TestSessionRecording::initTestCase()
{
    // Dates such as "12/12/2026" and times such as "10:00:00 AM" in the rows and CSV depend on
    // this locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestSessionRecording::FirstRunWritesOneEmptyRecord()
{
    FakeEnvironment env;
    auto window = Started(env);
    const QString path = env.DataFolder() + RecordList::FileName;
    // A single record makes the log file 104 bytes long.
    QCOMPARE(FileSize(path), 104);
    const auto log = LoadedLog(env);
    QCOMPARE(log->RecordCount(), 1);
    const TAccessLog record = *log->RecordAt(0);
    QCOMPARE(record.Id(), 0);
    QCOMPARE(FromDateTimeValue(record.StartTime()), env.Clock);
    QCOMPARE(record.EndTime(), 0.0);
    QCOMPARE(record.BytesReceived(), 0);
    QCOMPARE(record.LocalIP(), QString());
    QCOMPARE(RowCount(*window), 1);
    // The columns are date, start time, duration, then two byte counts. The other rows show the
    // sent count before the received one.
    QCOMPARE(Row(*window, 0), QStringList({"12/12/2026", "10:00:00 AM", "00:00:00", "0 bytes", "0 bytes"}));
}

void TestSessionRecording::PeriodicWriteTicks_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("writtenAtTick"); // 0: never written since the session opened

    // The rows place the periodic writes at ticks 300, 601 and 902: the first at 300, then every
    // 301. Tick 600 therefore writes nothing new.
    QTest::newRow("stopped at tick 200") << 200 << 0;
    QTest::newRow("tick 299") << 299 << 0;
    QTest::newRow("tick 300") << 300 << 300;
    QTest::newRow("stopped at tick 350") << 350 << 300;
    QTest::newRow("tick 600") << 600 << 300;
    QTest::newRow("tick 601") << 601 << 601;
    QTest::newRow("tick 902") << 902 << 902;
}

void TestSessionRecording::PeriodicWriteTicks()
{
    QFETCH(int, ticks);
    QFETCH(int, writtenAtTick);

    FakeEnvironment env;
    ScriptTraffic(env, ticks);
    const QDateTime start = env.Clock;
    {
        // The window is destroyed at the end of the block, so the file holds only what the
        // periodic writes put there.
        auto window = Started(env);
        RunSeconds(*window, env, ticks);
    } // the program stops without its exit path

    const auto log = LoadedLog(env);
    QCOMPARE(log->RecordCount(), 1);
    const TAccessLog record = *log->RecordAt(0);
    // A session never written since it opened keeps its start state: no end time and no bytes.
    if (writtenAtTick == 0) {
        QCOMPARE(record.EndTime(), 0.0);
        QCOMPARE(record.BytesReceived(), 0);
    } else {
        // At tick 300, for example, the end is 300 seconds after the start, and 299 ticks of
        // traffic give 299000 bytes received.
        QCOMPARE(FromDateTimeValue(record.EndTime()), start.addSecs(writtenAtTick));
        // The first reading only sets the counters; every later one carries a second's traffic.
        QCOMPARE(record.BytesReceived(), qint64(writtenAtTick - 1) * RxPerTick);
        QCOMPARE(record.BytesSent(), qint64(writtenAtTick - 1) * TxPerTick);
    }
    // The quota file is written by the same periodic write, so it exists only when that write
    // happened.
    QVERIFY(QFile::exists(env.DataFolder() + TransferQuota::FileName) == (writtenAtTick != 0));
}

void TestSessionRecording::ExitFinishesTheRecord()
{
    FakeEnvironment env;
    ScriptTraffic(env, 10);
    auto window = Started(env);
    RunSeconds(*window, env, 10);
    window->itemExitClick();

    const auto log = LoadedLog(env);
    const TAccessLog record = *log->RecordAt(0);
    QCOMPARE(FromDateTimeValue(record.EndTime()), env.Clock);
    // Ten ticks carry nine ticks of traffic, since the first reading only sets the counters.
    QCOMPARE(record.BytesReceived(), 9 * RxPerTick);
    QVERIFY(QFile::exists(env.DataFolder() + TransferQuota::FileName));
    // After the exit the duration label reads "00:00", a shorter form than the running "00:00:00".
    QCOMPARE(Text(*window, "lblDuration"), QStringLiteral("00:00"));
}

void TestSessionRecording::RunAcrossMidnightSplits()
{
    FakeEnvironment env;
    // Ten seconds before the new year, so the tenth tick lands on midnight.
    env.Clock = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 50));
    ScriptTraffic(env, 20);
    auto window = Started(env);
    RunSeconds(*window, env, 20); // the tenth tick is the first of the new day
    window->itemExitClick();

    const auto log = LoadedLog(env);
    QCOMPARE(log->RecordCount(), 2);
    const TAccessLog first = *log->RecordAt(0);
    const TAccessLog second = *log->RecordAt(1);
    const QDateTime midnight(QDate(2027, 1, 1), QTime(0, 0));
    QCOMPARE(FromDateTimeValue(first.EndTime()), midnight);
    QCOMPARE(first.BytesReceived(), 9 * RxPerTick); // up to and including the first tick of the new day
    QCOMPARE(FromDateTimeValue(second.StartTime()), midnight);
    // The second record has ticks 11 to 20, ten ticks of traffic.
    QCOMPARE(second.BytesReceived(), 10 * RxPerTick);
    QCOMPARE(second.Id(), 1);
    // The total label shows the new day's 10000 bytes, which is 9.8 KB at 1024 bytes per KB.
    QCOMPARE(Text(*window, "lblTotalRx"), QStringLiteral("9.8 KB"));
}

void TestSessionRecording::TimerResetMovesTheStart()
{
    FakeEnvironment env;
    auto window = Started(env);
    RunSeconds(*window, env, 3600);
    // After 3600 ticks the duration reads one second short of an hour; the display lags the clock
    // by a tick.
    QCOMPARE(Text(*window, "lblDuration"), QStringLiteral("00:59:59"));

    Click(*window, "btnResetTime");
    const QDateTime reset = env.Clock;
    RunSeconds(*window, env, 1);
    // The tick after the reset shows zero, and five more show five seconds.
    QCOMPARE(Text(*window, "lblDuration"), QStringLiteral("00:00:00"));
    RunSeconds(*window, env, 5);
    QCOMPARE(Text(*window, "lblDuration"), QStringLiteral("00:00:05"));
    // The reset moves the live record's start to the reset time, so the duration and the log
    // agree.
    QCOMPARE(FromDateTimeValue(window->Model().Records().Newest()->StartTime()), reset);
    QCOMPARE(window->Model().StatusTicker().Message(), QStringLiteral("Session Timer Reset")); // shown at tick 3606
}

void TestSessionRecording::ClearAndRestart_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestSessionRecording::ClearAndRestart()
{
    QFETCH(bool, answer);

    FakeEnvironment env;
    ScriptTraffic(env, 5);
    {
        auto first = Started(env);
        // The first run records 2 ticks and exits, so the second window starts with one finished
        // row plus its own.
        RunSeconds(*first, env, 2);
        first->itemExitClick();
    }
    auto window = Started(env);
    RunSeconds(*window, env, 3);
    QCOMPARE(RowCount(*window), 2);

    env.Answers = {answer};
    Click(*window, "btnClear");
    // The question text is compared exactly, including its two spaces.
    QCOMPARE(env.Questions, QStringList{QStringLiteral("This will clear the log file.  Continue?")});
    // The session goes on ticking whether the clear was accepted or not.
    QCOMPARE(window->Ticking(), true);
    if (!answer) {
        QCOMPARE(RowCount(*window), 2);
        // 208 bytes are the two 104-byte records, untouched.
        QCOMPARE(FileSize(env.DataFolder() + RecordList::FileName), 208);
        return;
    }
    QCOMPARE(RowCount(*window), 1);
    // Only the live record is left, and the session's received total starts again from zero.
    QCOMPARE(FileSize(env.DataFolder() + RecordList::FileName), 104);
    QCOMPARE(window->Model().Rates().SessionRx, 0);
    QCOMPARE(window->Model().Records().Newest()->Id(), 2); // Ids go on counting after a clear
    window->itemExitClick();
    // The window is destroyed before the next start, so two windows never share the folders.
    window.reset();

    auto restarted = Started(env);
    // The record left by the clear stays, and the new start adds one after it: two rows, 208
    // bytes.
    QCOMPARE(RowCount(*restarted), 2);
    QCOMPARE(FileSize(env.DataFolder() + RecordList::FileName), 208);
}

void TestSessionRecording::DeleteRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QList<qint64>>("remainingReceived"); // of the loaded file, oldest first

    // Run 1 records 2 ticks, giving 1000 bytes, and run 2 records 3 ticks, giving 2000. The live
    // third row has 0 at the time of the delete. Deleting the oldest row leaves 2000 and the live
    // row.
    QTest::newRow("first row, Yes") << 0 << true << QList<qint64>{2000, 0};
    QTest::newRow("first row, No") << 0 << false << QList<qint64>{1000, 2000, 0};
    // Without a selection, no question is asked and nothing is deleted.
    QTest::newRow("no row selected") << -1 << true << QList<qint64>{1000, 2000, 0};
    // The session in progress is kept even after a yes.
    QTest::newRow("session in progress, Yes") << 2 << true << QList<qint64>{1000, 2000, 0};
}

void TestSessionRecording::DeleteRows()
{
    QFETCH(int, row);
    QFETCH(bool, answer);
    QFETCH(QList<qint64>, remainingReceived);

    FakeEnvironment env;
    ScriptTraffic(env, 10);
    for (int run = 1; run <= 2; ++run) {
        auto window = Started(env);
        RunSeconds(*window, env, run + 1);
        window->itemExitClick();
    }
    auto window = Started(env);
    RunSeconds(*window, env, 1);
    QCOMPARE(RowCount(*window), 3);

    auto* list = window->findChild<QAbstractItemView*>(QStringLiteral("lvLog"));
    if (row >= 0)
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    env.Answers = {answer};
    // With no row selected, record 0 is read only so the call has an index; its start is not used
    // then.
    const QDateTime start = FromDateTimeValue(window->Model().Records().RecordAt(row < 0 ? 0 : row)->StartTime());
    Click(*window, "btnDelete");

    if (row < 0) {
        QVERIFY(env.Questions.isEmpty());
    } else {
        // The question names the record's date in short form and its start time in long form.
        QCOMPARE(env.Questions, QStringList{QStringLiteral("Are you sure you want to delete the log entry dated: ") +
                                            FormatShortDate(start.date()) + QStringLiteral(", ") +
                                            FormatLongTime(start.time()) + QStringLiteral("?")});
    }
    // The recorder goes on with a live record whatever was deleted.
    RunSeconds(*window, env, 2);
    // The exit writes the live record, so the loaded file holds its final bytes.
    window->itemExitClick();

    const auto log = LoadedLog(env);
    QList<qint64> received;
    for (int i = 0; i < log->RecordCount(); ++i)
        received << log->RecordAt(i)->BytesReceived();
    remainingReceived.last() = received.last(); // the session in progress carries this run's bytes
    QCOMPARE(received, remainingReceived);
    // The list must show exactly as many rows as the file holds records.
    QCOMPARE(RowCount(*window), remainingReceived.size());
}

void TestSessionRecording::Export_data()
{
    QTest::addColumn<QStringList>("answers"); // typed in the save dialog, in the temporary folder; none: Cancel
    QTest::addColumn<QString>("written");     // the file written there; empty: none
    QTest::addColumn<QString>("reason");      // the system's reason of a failure

    QTest::newRow("name without extension") << QStringList{"sessions"} << "sessions.csv" << QString();
    QTest::newRow("name with extension") << QStringList{"sessions.csv"} << "sessions.csv" << QString();
    QTest::newRow("cancelled") << QStringList() << QString() << QString();
    // The name points into a folder that does not exist, so the write fails with the system's
    // reason.
    QTest::newRow("missing folder") << QStringList{"missing/sessions"} << QString() << "No such file or directory";
}

void TestSessionRecording::Export()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, written);
    QFETCH(QString, reason);

    FakeEnvironment env;
    auto window = Started(env);
    RunSeconds(*window, env, 30); // the start-up's ticker messages shown
    // An empty ticker queue means any later queued message comes from the export.
    QCOMPARE(window->Model().StatusTicker().QueueLength(), 0);
    const QDir folder(env.Folders.path());
    // Each answer is made a full path inside the temporary folder before the dialog is asked.
    for (QString& answer : answers)
        answer = folder.filePath(answer);
    env.SaveAnswers = answers;
    Click(*window, "btnExport");

    // The save dialog is opened once, with its title and filter given as one string joined by "|".
    QCOMPARE(env.SaveDialogs, QStringList{QStringLiteral("Export Log to CSV|Excel .csv (*.csv)")});
    QVERIFY(window->Ticking());
    const QStringList files = folder.entryList({QStringLiteral("*.csv")}, QDir::Files);
    QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
    if (!written.isEmpty()) {
        QCOMPARE(ReadFile(folder.filePath(written)),
                 QByteArray("\"12/12/2026\", \"10:00:00 AM\", \"00:00:00\", \"0 bytes\", \"0 bytes\"\r\n"));
        QCOMPARE(env.Messages, QStringList{QStringLiteral("Export to CSV file complete.")});
        // One ticker message is queued by the export and shown within six ticks.
        QCOMPARE(window->Model().StatusTicker().QueueLength(), 1);
        RunSeconds(*window, env, 6);
        QCOMPARE(window->Model().StatusTicker().Message(), QStringLiteral("Log file exported"));
        return;
    }
    QCOMPARE(window->Model().StatusTicker().QueueLength(), 0);
    if (reason.isEmpty()) {
        QVERIFY(env.Messages.isEmpty());
    } else {
        QCOMPARE(env.Errors,
                 QStringList{QStringLiteral("The log could not be exported: ") +
                             QDir::toNativeSeparators(answers.first() + QStringLiteral(".csv: ")) + reason});
        QCOMPARE(env.Messages, env.Errors);
    }
}

void TestSessionRecording::ExportTwiceWritesTheListAsFilled()
{
    FakeEnvironment env;
    ScriptTraffic(env, 10);
    {
        auto earlier = Started(env);
        RunSeconds(*earlier, env, 2);
        earlier->itemExitClick();
    }
    auto window = Started(env);
    // The session in progress moves on, but the list shows it as it stood at the fill.
    RunSeconds(*window, env, 5);
    const QString path = env.Folders.filePath(QStringLiteral("sessions.csv"));
    // Two answers are queued, one for each export, both naming the same file.
    env.SaveAnswers = {path, path};
    Click(*window, "btnExport");
    Click(*window, "btnExport");

    // The earlier session ran 2 ticks: 1 tick of traffic, so 100 bytes sent and 1000 received. The
    // live row still shows zero, as it stood when the list was filled.
    const QByteArray lines("\"12/12/2026\", \"10:00:00 AM\", \"00:00:02\", \"100 bytes\", \"1000 bytes\"\r\n"
                           "\"12/12/2026\", \"10:00:02 AM\", \"00:00:00\", \"0 bytes\", \"0 bytes\"\r\n");
    // The same two lines are expected twice in the file, once for each export.
    QCOMPARE(ReadFile(path), lines + lines);
    QCOMPARE(env.Messages.size(), 2);
}

void TestSessionRecording::QuotaOfZeroReachedAtTheSixteenthTick()
{
    FakeEnvironment env;
    auto window = Started(env);
    // The quota starts at 0.0 GB here; turning it on changes the button's caption to "Quota On".
    Click(*window, "btnQuotaOn");
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btnQuotaOn"))->text(), QStringLiteral("Quota On"));
    // Fifteen ticks leave the quota on; the sixteenth finds it reached and turns it off.
    RunSeconds(*window, env, 15);
    QVERIFY(window->Model().Quota().QuotaOn);

    RunSeconds(*window, env, 1);
    QVERIFY(!window->Model().Quota().QuotaOn);
    QCOMPARE(window->CurrentPanel(), int(DisplayArea::PanelQuota));
    // The fade timer is driven by hand until the fade ends, so visibility is checked on the final
    // panel.
    while (window->PanelFade().Running())
        window->PanelFade().tmrFadeTimer();
    QVERIFY(window->findChild<QWidget*>(QStringLiteral("pnlQuotaReached"))->isVisible());
    QCOMPARE(Text(*window, "lblQuotaReachedValue"), QStringLiteral("Quota: 0.0 GB"));
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btnQuotaOn"))->text(), QStringLiteral("Quota Off"));
    QCOMPARE(Text(*window, "lblQuotaUsed"), QStringLiteral("0.0 GB"));
    QVERIFY(!window->findChild<QWidget*>(QStringLiteral("imgQuota"))->isVisible());
    // The warning takes the gauge's place only: the allowance and its controls stay usable.
    const QRect warning = window->findChild<QWidget*>(QStringLiteral("pnlQuotaReached"))->geometry();
    for (const char* name : {"lblQuota", "btnQuotaUp", "btnQuotaDown", "btnQuotaPeriod", "btnQuotaOn"}) {
        const QWidget* control = window->findChild<QWidget*>(QString::fromLatin1(name));
        // Each named control must be visible and must not overlap the warning's rectangle.
        QVERIFY2(control->isVisible() && !control->geometry().intersects(warning), name);
    }
    Click(*window, "btnQuotaUp");
    // One step up from 0.0 GB gives 0.5 GB.
    QCOMPARE(Text(*window, "lblQuota"), QStringLiteral("0.5 GB"));

    Click(*window, "btnQuotaReachedOK");
    // OK hides the warning and brings the gauge back.
    QVERIFY(!window->findChild<QWidget*>(QStringLiteral("pnlQuotaReached"))->isVisible());
    QVERIFY(window->findChild<QWidget*>(QStringLiteral("imgQuota"))->isVisible());
}

void TestSessionRecording::QuotaButtonsAndFile()
{
    FakeEnvironment env;
    {
        auto window = Started(env);
        for (int i = 0; i < 25; ++i)
            Click(*window, "btnQuotaUp");
        Click(*window, "btnQuotaDown");
        Click(*window, "btnQuotaPeriod");
        // Twenty-five steps up and one down leave 24 steps of 0.5 GB, which is 12.0 GB.
        QCOMPARE(Text(*window, "lblQuota"), QStringLiteral("12.0 GB"));
        // One click on the period button switches it to "Week".
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btnQuotaPeriod"))->text(), QStringLiteral("Week"));
        window->itemExitClick();
    }
    QFile file(env.DataFolder() + TransferQuota::FileName);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // The quota file is compared byte for byte: 12 as a whole number, the quota off, and the
    // period by name.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("[Quota]\nExists=YES\nQuotaSet=12\nQuotaOn=0\nQuotaPeriod=Week\n"));

    auto restarted = Started(env);
    QCOMPARE(Text(*restarted, "lblQuota"), QStringLiteral("12.0 GB"));
    // After six ticks the restarted window's ticker says the quota is off, as it was saved.
    RunSeconds(*restarted, env, 6);
    QCOMPARE(restarted->Model().StatusTicker().Message(), QStringLiteral("Transfer Quota is Off"));
}

void TestSessionRecording::FailedWritesToldOnceInTheTicker()
{
    FakeEnvironment env;
    auto window = Started(env);
    // 299 ticks pass without a periodic write, so nothing is queued before the limit is set.
    RunSeconds(*window, env, 299);
    QCOMPARE(window->Model().StatusTicker().QueueLength(), 0);

    // Every 301 ticks: failing, failing, written, failing again.
    std::optional<FileSizeLimit> full(16);
    // Tick 300 is the first periodic write. With only 16 bytes allowed, its failures queue four
    // ticker messages.
    RunSeconds(*window, env, 1);
    QCOMPARE(window->Model().StatusTicker().QueueLength(), 4);
    // Each message is shown for six ticks, so the first three appear in turn.
    RunSeconds(*window, env, 6);
    QCOMPARE(window->Model().StatusTicker().Message(), QStringLiteral("Session log not saved"));
    RunSeconds(*window, env, 6);
    QCOMPARE(window->Model().StatusTicker().Message(), QStringLiteral("File too large"));
    RunSeconds(*window, env, 6);
    QCOMPARE(window->Model().StatusTicker().Message(), QStringLiteral("Quota file not saved"));
    // The clock now reaches tick 601, the next write, which fails again but is not told again.
    RunSeconds(*window, env, 301 - 18);
    QCOMPARE(window->Model().StatusTicker().QueueLength(), 0); // the same failure is not told again
    full.reset();
    // Tick 902 writes successfully without the limit, and a success tells nothing.
    RunSeconds(*window, env, 301);
    QCOMPARE(window->Model().StatusTicker().QueueLength(), 0);
    full.emplace(16);
    // After that success the failure at tick 1203 counts as new, so it is told again with four
    // messages.
    RunSeconds(*window, env, 301);
    QCOMPARE(window->Model().StatusTicker().QueueLength(), 4);
}

void TestSessionRecording::FailedAppendAtMidnightKeepsBothDays()
{
    FakeEnvironment env;
    env.Clock = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 40));
    ScriptTraffic(env, 40);
    {
        auto earlier = Started(env);
        // Two ticks move the clock to 23:59:42, so the next window's midnight falls 18 ticks
        // later.
        RunSeconds(*earlier, env, 2);
        earlier->itemExitClick();
    }
    const QString path = env.DataFolder() + RecordList::FileName;
    const QByteArray earlierRecord = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QCOMPARE(earlierRecord.size(), 104);

    auto window = Started(env);
    {
        // Room for the records so far, none for the new day's.
        const FileSizeLimit full(2 * 104);
        RunSeconds(*window, env, 20); // midnight falls in the 18th tick
        // In memory the split still happened: three records, with the file left at two and two
        // failures queued.
        QCOMPARE(window->Model().Records().RecordCount(), 3);
        QCOMPARE(FileSize(path), 2 * 104);
        QCOMPARE(window->Model().StatusTicker().QueueLength(), 2);
    }
    RunSeconds(*window, env, 2);
    // Once the limit is gone, the exit writes everything and returns 0.
    window->ExitOnRequest();
    QCOMPARE(window->ExitCode(), 0);

    const auto log = LoadedLog(env);
    QCOMPARE(log->RecordCount(), 3);
    // The earlier record's 104 bytes come back exactly as they were before the failed append.
    QCOMPARE(QByteArray(log->RecordAt(0)->Data().data(), 104), earlierRecord);
    const QDateTime midnight(QDate(2027, 1, 1), QTime(0, 0));
    QCOMPARE(FromDateTimeValue(log->RecordAt(1)->EndTime()), midnight);
    // Ticks 2 to 18 carry traffic for the old day: 17 ticks, 17000 bytes.
    QCOMPARE(log->RecordAt(1)->BytesReceived(), 17 * RxPerTick);
    QCOMPARE(FromDateTimeValue(log->RecordAt(2)->StartTime()), midnight);
    QCOMPARE(FromDateTimeValue(log->RecordAt(2)->EndTime()), env.Clock);
    // Ticks 19 to 22 belong to the new day: 4 ticks, 4000 bytes.
    QCOMPARE(log->RecordAt(2)->BytesReceived(), 4 * RxPerTick);
}

void TestSessionRecording::FailedDeleteChangesNothing()
{
    FakeEnvironment env;
    for (int run = 0; run < 3; ++run) {
        auto earlier = Started(env);
        earlier->itemExitClick();
    }
    const QString path = env.DataFolder() + RecordList::FileName;
    // Three finished runs plus the live session give four records.
    auto window = Started(env);
    auto* list = window->findChild<QAbstractItemView*>(QStringLiteral("lvLog"));
    list->selectionModel()->select(list->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    env.Answers = {true};
    {
        // 104 bytes cannot hold the log rewritten without one record, which needs three records or
        // 312 bytes, so the delete fails.
        const FileSizeLimit full(104);
        Click(*window, "btnDelete");
    }
    QCOMPARE(env.Messages.size(), 1);
    // The message begins with the delete failure and ends with the system's reason for the write.
    QVERIFY2(env.Messages.first().startsWith(QStringLiteral("The log entry could not be deleted: ")) &&
                 env.Messages.first().endsWith(QStringLiteral(": File too large")),
             qPrintable(env.Messages.first()));
    // The list, the records in memory and the 416-byte file are all left as they were.
    QCOMPARE(RowCount(*window), 4);
    QCOMPARE(window->Model().Records().RecordCount(), 4);
    QCOMPARE(FileSize(path), 4 * 104);
}

void TestSessionRecording::ExitWithUnwritableSettings_data()
{
    QTest::addColumn<bool>("watched"); // "E&xit", with a box; else SIGTERM, told on standard error
    QTest::newRow("E&xit") << true;
    QTest::newRow("SIGTERM") << false;
}

void TestSessionRecording::ExitWithUnwritableSettings()
{
    QFETCH(bool, watched);

    FakeEnvironment env;
    QVERIFY(QDir().mkpath(env.SettingsPath())); // a folder where the settings file should be
    ScriptTraffic(env, 10);
    auto window = Started(env);
    RunSeconds(*window, env, 10);
    // The spy is made before the exit so it counts the single ExitCompleted signal.
    QSignalSpy exited(window.get(), &TfmMain::ExitCompleted);
    if (watched)
        window->itemExitClick();
    else
        window->ExitOnRequest();

    QCOMPARE(exited.size(), 1);
    // Exit code 1 reports the unsaved settings on both paths.
    QCOMPARE(window->ExitCode(), 1);
    // Only the E&xit path shows a box; the other shows none here.
    QCOMPARE(env.Messages.size(), watched ? 1 : 0);
    if (watched)
        QVERIFY2(env.Messages.first().contains(QDir::toNativeSeparators(env.SettingsPath())),
                 qPrintable(env.Messages.first()));
    // What could be saved was saved, the session record first.
    const auto log = LoadedLog(env);
    QCOMPARE(FromDateTimeValue(log->RecordAt(0)->EndTime()), env.Clock);
    // Ten ticks give nine ticks of traffic, saved even though the settings failed.
    QCOMPARE(log->RecordAt(0)->BytesReceived(), 9 * RxPerTick);
    QVERIFY(QFile::exists(env.DataFolder() + TransferQuota::FileName));
}

void TestSessionRecording::OversizedLogMovedAsideAtStart()
{
    FakeEnvironment env;
    QVERIFY(QDir().mkpath(env.DataFolder()));
    const QString path = env.DataFolder() + RecordList::FileName;
    {
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // The file is made one byte larger than RecordList::MaxFileSize.
        QVERIFY(huge.resize(RecordList::MaxFileSize + 1));
    }
    ScriptTraffic(env, 3);
    auto window = Started(env);
    QCOMPARE(env.Messages.size(), 1);
    // The single message names the ".bad" path the file was moved to.
    QVERIFY2(env.Messages.first().contains(QDir::toNativeSeparators(path + QStringLiteral(".bad"))),
             qPrintable(env.Messages.first()));
    // The moved file keeps its full size, so it was renamed, not cut.
    QCOMPARE(QFileInfo(path + QStringLiteral(".bad")).size(), RecordList::MaxFileSize + 1);
    QCOMPARE(RowCount(*window), 1);
    // A fresh log holding only the live record replaces it.
    QCOMPARE(FileSize(path), 104);
    RunSeconds(*window, env, 3);
    // Three ticks give two ticks of traffic, 2000 bytes, as the first reading only sets the
    // counters.
    QCOMPARE(window->Model().Rates().SessionRx, 2 * RxPerTick);
}

QTEST_MAIN(TestSessionRecording)
#include "TestSessionRecording.moc"
