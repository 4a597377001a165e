// SPDX-License-Identifier: GPL-3.0-or-later
#include "Globals.h"
#ifdef Q_OS_LINUX
#include "KernelLinks.h"
#endif
#include "LogFile.h"
#include "TestFiles.h"
#include "TransferQuota.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <optional>
#include <utility>

namespace {

// What the program printed, and how it ended.
struct Run {
    // -1 stands for a run that did not finish within the time limit or did not exit normally; both
    // outputs are then empty.
    int ExitCode = -1;
    QByteArray Output;
    QByteArray Errors;
};

// `tallybird arguments...` with its data folder in `folder`, never the user's.
Run RunProgram(const QTemporaryDir& folder, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program is expected to keep its data under data/Tallybird inside this folder, as LogPath
    // assumes.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    // Without a display: the report must not need one.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    // TALLYBIRD_BINARY is a macro that holds the path of the built program.
    process.start(QStringLiteral(TALLYBIRD_BINARY), arguments);
    // On timeout a default Run is returned, with exit code -1 and no output.
    if (!process.waitForFinished(30000))
        return {};
    // A crash also yields -1, whatever exitCode would say.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

QString LogPath(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("data/Tallybird/") + RecordList::FileName);
}

// Every file under the folder with its size, to show that nothing was written.
QStringList Listing(const QTemporaryDir& folder)
{
    // Folders are listed with size -1, so a new empty folder still changes the listing. Hidden
    // entries are included, and the list is sorted so that iteration order does not matter.
    QStringList entries;
    QDirIterator it(folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << it.filePath() + u' ' + QString::number(it.fileInfo().isDir() ? -1 : it.fileInfo().size());
    }
    entries.sort();
    return entries;
}

QJsonObject Period(qint64 download, qint64 upload, qint64 total, qint64 seconds)
{
    // This is the shape of one period in the JSON report.
    return {{"download", download}, {"upload", upload}, {"total", total}, {"duration_seconds", seconds}};
}

// The interfaces `tallybird --interfaces --json` lists, each checked for its keys and their types.
QJsonArray InterfacesOf(const Run& run)
{
    // Every failure returns an empty array after a warning, so a comparison against the expected
    // interfaces fails and the warning shows why.
    if (run.ExitCode != 0 || !run.Errors.isEmpty()) {
        qWarning("exit %d: %s", run.ExitCode, run.Errors.constData());
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.Output, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qWarning("not a JSON array: %s", run.Output.constData());
        return {};
    }
    // QJsonObject::keys returns keys in sorted order, so this list requires exactly these six keys
    // and no others.
    const QStringList keys{"counted", "kind", "name", "reason", "rx_bytes", "tx_bytes"};
    for (const QJsonValue& each : document.array()) {
        const QJsonObject row = each.toObject();
        // toInteger(-1) yields -1 for a fractional number, so any fractional or negative byte
        // count fails the check.
        if (row.keys() != keys || !row["name"].isString() || !row["kind"].isString() || !row["counted"].isBool() ||
            !row["reason"].isString() || !row["rx_bytes"].isDouble() || !row["tx_bytes"].isDouble() ||
            row["rx_bytes"].toInteger(-1) < 0 || row["tx_bytes"].toInteger(-1) < 0) {
            qWarning("not an interface: %s", QJsonDocument(row).toJson().constData());
            return {};
        }
    }
    return document.array();
}

// The names of the lines under the header of `tallybird --interfaces`.
QStringList TextNames(const Run& run)
{
    QList<QByteArray> lines = run.Output.split('\n');
    // The first line must be the header, and the last piece must be empty because the output ends
    // with a newline. On failure, the raw output comes back as a one-element list, so the
    // comparison prints it.
    if (lines.size() < 2 || !lines.takeFirst().startsWith("Interface ") || !lines.takeLast().isEmpty())
        return {"not a table: " + QString::fromLocal8Bit(run.Output)};
    QStringList names;
    for (const QByteArray& line : lines)
        names << QString::fromLocal8Bit(line.left(line.indexOf(' ')));
    return names;
}

} // namespace

class TestReportCommand : public QObject {
    Q_OBJECT

private slots:
    void JsonReport();
    void TextReport();
    void QuotaReport();
    void RecentDaysOfALogOutOfOrder();
    void MissingLogIsAnEmptyReport();
    void UnreadableLog_data();
    void UnreadableLog();
    void JsonAloneIsRefused();
    void ReportAndInterfacesAreRefused();
    void InterfacesOfThisMachine();
    void InterfacesOfAPrivateNetwork();
    void HelpTellsBothOptions_data();
    void HelpTellsBothOptions();
};

void TestReportCommand::JsonReport()
{
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    QTemporaryDir folder;
    std::optional<Run> run;
    QDate today;
    // A run that straddles midnight would see another today: that run is repeated.
    for (int attempt = 0; attempt < 2 && !run; ++attempt) {
        today = QDate::currentDate();
        const QDate longAgo = today.addYears(-2);
        RecordList log(folder.filePath(QStringLiteral("data/Tallybird/")));
        const auto add = [&](const QDate& day, int minutes, qint64 received, qint64 sent) {
            // Each session starts ten seconds after midnight of its day. Times are day values, so
            // minutes / 1440 adds the duration.
            const double start = ToDateTimeValue(QDateTime(day, QTime(0, 0, 10)));
            log.ChangeRecord(log.CreateRecord(), [&](TAccessLog& record) {
                record.SetStartTime(start);
                // An end time of 0 leaves the session without an end: its 500 bytes are expected
                // to count, but its duration adds nothing.
                record.SetEndTime(minutes > 0 ? start + minutes / 1440.0 : 0);
                record.SetBytesReceived(received);
                record.SetBytesSent(sent);
            });
        };
        // The first session is two years back, so it shows only in recent_days. Today's three
        // downloads sum to Max + 523, beyond qint64, and the test expects the total to stop at
        // Max.
        add(longAgo, 60, 7'000'000, 1'000);
        add(today, 60, 5'000'000'000'123, 2'000);
        add(today, 30, Max - 5'000'000'000'000, 3'000);
        add(today, 0, 400, 500);
        // The folder must exist before RewriteLog writes the log into it.
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("data/Tallybird"))));
        log.RewriteLog();
        const QStringList before = Listing(folder);

        const Run result = RunProgram(folder, {QStringLiteral("--report"), QStringLiteral("--json")});
        // The listing must be unchanged, because the report only reads.
        QCOMPARE(Listing(folder), before);
        // A result is kept only if the date did not change during the run; otherwise the loop
        // tries once more.
        if (QDate::currentDate() == today)
            run = result;
    }
    QVERIFY(run);
    QCOMPARE(run->ExitCode, 0);
    QCOMPARE(run->Errors, QByteArray());

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run->Output, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Today's figures: uploads of 2000 + 3000 + 500 = 5500, and durations of 60 + 30 minutes =
    // 5400 seconds. The total is expected at Max as well.
    const QJsonObject todays = Period(Max, 5'500, Max, 5'400);
    const QJsonObject expected{
        {"today", todays},
        {"week", todays},
        {"month", todays},
        {"year", todays},
        {"recent_days",
         QJsonArray{QJsonObject{{"date", today.toString(Qt::ISODate)}, {"download", Max}, {"upload", 5'500}},
                    QJsonObject{{"date", today.addYears(-2).toString(Qt::ISODate)},
                                {"download", 7'000'000},
                                {"upload", 1'000}}}},
        {"quota", QJsonObject{{"enabled", false}}}};
    QCOMPARE(document.object(), expected);
}

// A quota of 50 GB a month from the 15th, from the quota and settings files: its period, the
// use in it and where that use is heading; the files are read and left as they were.
void TestReportCommand::QuotaReport()
{
    constexpr qint64 GB = 1024LL * 1024 * 1024;
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("data/Tallybird/"));
    WriteFile(data + QStringLiteral("Tallybird.ini"), "[Program]\nExists=YES\nQuotaStartDay=15\n");
    WriteFile(data + QStringLiteral("Quota.tbp"), "[Quota]\nExists=YES\nQuotaSet=50\nQuotaOn=1\nQuotaPeriod=Month\n");
    const QDateTime before = QDateTime::currentDateTime();
    // The month period that starts on the 15th and holds today.
    const QuotaPeriodRange period = TransferQuota::PeriodOf(QStringLiteral("Month"), 15, before.date());
    RecordList log(data);
    const auto add = [&](const QDate& day, qint64 received) {
        log.ChangeRecord(log.CreateRecord(), [&](TAccessLog& record) {
            record.SetStartTime(ToDateTimeValue(QDateTime(day, QTime(0, 0))));
            record.SetBytesReceived(received);
            record.SetBytesSent(GB);
        });
    };
    // The 100 GB on the day before the period must not count. Upload is 1 GB a session, yet used
    // is expected to hold downloads only: 20 GB + 0.5 GB.
    add(period.First.addDays(-1), 100 * GB);
    add(period.First, 20 * GB);
    add(before.date(), GB / 2);
    log.RewriteLog();
    const QStringList files = Listing(folder);

    const Run json = RunProgram(folder, {QStringLiteral("--report"), QStringLiteral("--json")});
    const Run text = RunProgram(folder, {QStringLiteral("--report")});
    const QDateTime after = QDateTime::currentDateTime();
    if (after.date() != before.date())
        QSKIP("the day changed while the report ran");
    QCOMPARE(Listing(folder), files);
    QCOMPARE(json.ExitCode, 0);
    QCOMPARE(text.ExitCode, 0);

    QJsonObject quota = QJsonDocument::fromJson(json.Output)["quota"].toObject();
    // Used × length ÷ the part of the period that has passed, taken some time between the two
    // readings of the clock.
    const qint64 used = 20 * GB + GB / 2;
    // The period length in days, which matches the unit of ToDateTimeValue.
    const double length = double(period.Days());
    const auto projectedAt = [&](const QDateTime& now) {
        // For example, 20.5 GB with 10 of 31 days passed gives 20.5 × 31 / 10, about 63.6 GB.
        return double(used) * length / (ToDateTimeValue(now) - ToDateTimeValue(period.First.startOfDay()));
    };
    const double projected = quota.take(QStringLiteral("projected")).toDouble();
    // The projection falls as elapsed time grows, so the earlier reading gives the upper bound and
    // the later one the lower. One byte is allowed either way.
    QVERIFY2(projected <= projectedAt(before) + 1 && projected >= projectedAt(after) - 1,
             qPrintable(QString::number(projected, 'f', 0)));
    // projected was taken out above, so only the exact fields remain to compare.
    QCOMPARE(quota, (QJsonObject{{"enabled", true},
                                 {"period", "month"},
                                 {"start", period.First.toString(Qt::ISODate)},
                                 {"end", period.Last.toString(Qt::ISODate)},
                                 {"allowance", 50 * GB},
                                 {"used", used}}));

    // The end date is shown in the default locale as "d MMM".
    const QString line = QStringLiteral("Quota  20.5 GB of 50.0 GB this month (to %1), about ")
                             .arg(QLocale().toString(period.Last, QStringLiteral("d MMM")));
    QVERIFY2(text.Output.contains("\n" + line.toUtf8()), text.Output.constData());
    QVERIFY2(text.Output.contains(" at this rate\n\nLast 7 active days"), text.Output.constData());
}

void TestReportCommand::TextReport()
{
    QTemporaryDir folder;
    RecordList log(folder.filePath(QStringLiteral("data/Tallybird/")));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("data/Tallybird"))));
    // A session started now, with no bytes yet, gives an all-zero report that still has a line for
    // today.
    log.StartRecord(log.CreateRecord(), ToDateTimeValue(QDateTime::currentDateTime()));

    const Run run = RunProgram(folder, {QStringLiteral("--report")});
    QCOMPARE(run.ExitCode, 0);
    const QList<QByteArray> lines = run.Output.split('\n');
    QVERIFY2(lines.size() > 8, run.Output.constData());
    // simplified collapses the column padding into single spaces.
    QCOMPARE(lines[0].simplified(), QByteArray("Download Upload Total Duration"));
    QCOMPARE(lines[1].simplified(), QByteArray("Today 0 bytes 0 bytes 0 bytes 00:00:00"));
    QVERIFY(lines[4].startsWith("This Year "));
    // The recent-days table follows the four period lines and a blank line; the last two columns
    // of its first line are MB.
    QCOMPARE(lines[6].simplified(), QByteArray("Last 7 active days Download MB Upload MB"));
    const QList<QByteArray> today = lines[7].simplified().split(' ');
    QCOMPARE(today.mid(today.size() - 2), (QList<QByteArray>{"0", "0"}));
}

// The clock was set back between sessions: both forms list each date once, newest first, with
// all its sessions.
void TestReportCommand::RecentDaysOfALogOutOfOrder()
{
    constexpr qint64 MB = 1024 * 1024;
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("data/Tallybird"))));
    RecordList log(folder.filePath(QStringLiteral("data/Tallybird/")));
    // The dates go 11, 13, 12, 13. Day 13 is expected to merge to 5 + 11 = 16 MB down and 2 MB up.
    for (const auto& [day, megabytes] : {std::pair{11, 3}, {13, 5}, {12, 7}, {13, 11}}) {
        const double start = ToDateTimeValue(QDateTime(QDate(2024, 12, day), QTime(9, 0)));
        log.ChangeRecord(log.CreateRecord(), [&](TAccessLog& record) {
            record.SetStartTime(start);
            record.SetEndTime(start + 1 / 24.0);
            record.SetBytesReceived(megabytes * MB);
            record.SetBytesSent(MB);
        });
    }
    log.RewriteLog();

    const Run json = RunProgram(folder, {QStringLiteral("--report"), QStringLiteral("--json")});
    QCOMPARE(json.ExitCode, 0);
    const auto day = [](const char* date, qint64 download, qint64 upload) {
        return QJsonObject{{"date", date}, {"download", download}, {"upload", upload}};
    };
    QCOMPARE(
        QJsonDocument::fromJson(json.Output)["recent_days"].toArray(),
        (QJsonArray{day("2024-12-13", 16 * MB, 2 * MB), day("2024-12-12", 7 * MB, MB), day("2024-12-11", 3 * MB, MB)}));

    const Run text = RunProgram(folder, {QStringLiteral("--report")});
    QCOMPARE(text.ExitCode, 0);
    const QList<QByteArray> lines = text.Output.split('\n');
    // Twelve pieces: seven lines before the table, three days, the Total line, and the empty piece
    // after the final newline.
    QVERIFY2(lines.size() == 12, text.Output.constData());
    QStringList days;
    for (const QByteArray& line : lines.mid(7, 4))
        days << QString::fromLocal8Bit(line).simplified();
    // The Total line sums the days: 3 + 7 + 16 = 26 MB down and 1 + 1 + 2 = 4 MB up.
    QCOMPARE(days, (QStringList{FormatShortDate(QDate(2024, 12, 13)) + QStringLiteral(" 16 2"),
                                FormatShortDate(QDate(2024, 12, 12)) + QStringLiteral(" 7 1"),
                                FormatShortDate(QDate(2024, 12, 11)) + QStringLiteral(" 3 1"),
                                QStringLiteral("Total 26 4")}));
}

void TestReportCommand::MissingLogIsAnEmptyReport()
{
    QTemporaryDir folder;
    const Run run = RunProgram(folder, {QStringLiteral("--report"), QStringLiteral("--json")});
    QCOMPARE(run.ExitCode, 0);
    const QJsonObject report = QJsonDocument::fromJson(run.Output).object();
    // Without a log, every period is expected to be zero, with exit code 0.
    QCOMPARE(report["year"].toObject(), Period(0, 0, 0, 0));
    QCOMPARE(report["recent_days"].toArray(), QJsonArray());
    // Not even the data folder is made.
    QCOMPARE(Listing(folder), QStringList());
}

void TestReportCommand::UnreadableLog_data()
{
    QTest::addColumn<bool>("oversized");

    // A folder in the log's place cannot be read, even by root.
    QTest::newRow("a folder") << false;
    // Too large to be a log: the program itself would move it aside; the report leaves it.
    QTest::newRow("over 1 GiB") << true;
}

void TestReportCommand::UnreadableLog()
{
    QFETCH(bool, oversized);

    QTemporaryDir folder;
    // RecordList::MaxFileSize + 1 is the smallest size over the limit.
    if (oversized) {
        QVERIFY(QDir().mkpath(QFileInfo(LogPath(folder)).path()));
        QFile huge(LogPath(folder));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Sparse: no disk space is used.
        QVERIFY(huge.resize(RecordList::MaxFileSize + 1));
    } else {
        // mkpath leaves a folder where the log file would be.
        QVERIFY(QDir().mkpath(LogPath(folder)));
    }
    const QStringList before = Listing(folder);

    for (const QStringList& arguments : {QStringList{"--report"}, QStringList{"--report", "--json"}}) {
        const Run run = RunProgram(folder, arguments);
        // Both forms fail the same way: exit code 1, nothing on standard output, and one error
        // line that starts with the program name and the log's native path.
        QCOMPARE(run.ExitCode, 1);
        QCOMPARE(run.Output, QByteArray());
        QVERIFY2(run.Errors.startsWith("tallybird: " + QDir::toNativeSeparators(LogPath(folder)).toLocal8Bit() + ": "),
                 run.Errors.constData());
        QVERIFY(run.Errors.endsWith('\n'));
    }
    // The oversized file and the folder are left exactly as they were.
    QCOMPARE(Listing(folder), before);
}

void TestReportCommand::JsonAloneIsRefused()
{
    QTemporaryDir folder;
    const Run run = RunProgram(folder, {QStringLiteral("--json")});
    // Misuse of the options is expected to exit with 2, distinct from 1 for an unreadable log.
    QCOMPARE(run.ExitCode, 2);
    QCOMPARE(run.Errors, QByteArray("tallybird: --json goes with --report or --interfaces\n"));
    QCOMPARE(Listing(folder), QStringList());
}

void TestReportCommand::ReportAndInterfacesAreRefused()
{
    QTemporaryDir folder;
    const Run run = RunProgram(folder, {QStringLiteral("--report"), QStringLiteral("--interfaces")});
    QCOMPARE(run.ExitCode, 2);
    QCOMPARE(run.Output, QByteArray());
    // The message is expected on standard error, with nothing on standard output.
    QCOMPARE(run.Errors, QByteArray("tallybird: --report and --interfaces go alone\n"));
}

void TestReportCommand::InterfacesOfThisMachine()
{
    QTemporaryDir folder;
    // An empty array here means the JSON form failed; its warning says why.
    const QJsonArray interfaces =
        InterfacesOf(RunProgram(folder, {QStringLiteral("--interfaces"), QStringLiteral("--json")}));
    QStringList names;
    for (const QJsonValue& each : interfaces)
        names << each["name"].toString();

    const Run text = RunProgram(folder, {QStringLiteral("--interfaces")});
    QCOMPARE(text.ExitCode, 0);
    QCOMPARE(text.Errors, QByteArray());
    // Both forms are expected to list the same interfaces in the same order.
    QCOMPARE(TextNames(text), names);
    // Only read: not even the data folder is made.
    QCOMPARE(Listing(folder), QStringList());
}

// In a network namespace of the test's own, which the program inherits, the interfaces are known.
void TestReportCommand::InterfacesOfAPrivateNetwork()
{
#ifdef Q_OS_LINUX
    const PrivateNetwork network;
    if (!network.Entered())
        QSKIP("no network namespace of our own can be made here");
    // A non-zero return from either call means the link could not be made, so the test is skipped
    // instead of failed.
    if (KernelLinks::Add("tbbridge0", "bridge") != 0 || KernelLinks::AddTun("tbvpn0", false) != 0)
        QSKIP("no bridge or tun can be made in the namespace");

    QTemporaryDir folder;
    const QString alone = QStringLiteral("no interface is backed by a device or holds the default route");
    const QString tunnel = QStringLiteral("a tunnel: its bytes are counted again on the uplink");
    // Freshly made links have carried no bytes. The bridge comes first; only the tun is left
    // uncounted.
    const QJsonArray expected{
        QJsonObject{{"name", "tbbridge0"},
                    {"kind", "bridge"},
                    {"counted", true},
                    {"reason", alone},
                    {"rx_bytes", 0},
                    {"tx_bytes", 0}},
        QJsonObject{{"name", "tbvpn0"},
                    {"kind", "tun"},
                    {"counted", false},
                    {"reason", tunnel},
                    {"rx_bytes", 0},
                    {"tx_bytes", 0}},
    };
    QCOMPARE(InterfacesOf(RunProgram(folder, {QStringLiteral("--interfaces"), QStringLiteral("--json")})), expected);

    const Run text = RunProgram(folder, {QStringLiteral("--interfaces")});
    QCOMPARE(text.ExitCode, 0);
    QCOMPARE(text.Errors, QByteArray());
    const QList<QByteArray> lines = text.Output.split('\n');
    // Four pieces: the header, two rows, and the empty piece after the final newline.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[1].simplified(), "tbbridge0 bridge yes 0 0 " + alone.toUtf8());
    QCOMPARE(lines[2].simplified(), "tbvpn0 tun no 0 0 " + tunnel.toUtf8());
#else
    QSKIP("network namespaces are Linux's");
#endif
}

void TestReportCommand::HelpTellsBothOptions_data()
{
    QTest::addColumn<QString>("option");

    QTest::newRow("--help") << "--help";
    QTest::newRow("-h") << "-h";
    // Offered by Qt's help option: it must not go on to start the window.
    QTest::newRow("--help-all") << "--help-all";
}

void TestReportCommand::HelpTellsBothOptions()
{
    QFETCH(QString, option);

    QTemporaryDir folder;
    const Run run = RunProgram(folder, {option});
    // Each help option is expected to exit with 0 after printing.
    QCOMPARE(run.ExitCode, 0);
    // simplified joins wrapped lines with single spaces, so phrases split across lines still
    // match.
    const QByteArray help = run.Output.simplified();
    QVERIFY2(help.contains("--report Print the download, upload, total and duration"), help.constData());
    QVERIFY2(help.contains("--json With --report: print the report as one JSON object"), help.constData());
    QVERIFY2(help.contains("at most five minutes old"), help.constData());
    QVERIFY2(help.contains("The log, the quota file and the settings file are only read"), help.constData());
    QVERIFY2(help.contains("--interfaces Print each network interface with its kind"), help.constData());
    QVERIFY2(help.contains("With --interfaces: print one JSON array"), help.constData());
}

QTEST_GUILESS_MAIN(TestReportCommand)
#include "TestReportCommand.moc"
