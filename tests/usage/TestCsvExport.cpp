// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvExport.h"
#include "FakeEnvironment.h"
#include "FileSizeLimit.h"
#include "Globals.h"
#include "LogFile.h"
#include "SessionListModel.h"
#include "TestFiles.h"

#include <QAbstractTableModel>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

class TestCsvExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void FieldsAsTheyStand_data();
    void FieldsAsTheyStand();
    void ListRowsAsShown_data();
    void ListRowsAsShown();
    void AddsAtTheEnd();
    void NoRows_data();
    void NoRows();
    void UnwritableTarget_data();
    void UnwritableTarget();
    void FailedWriteTakesTheExportBack_data();
    void FailedWriteTakesTheExportBack();
    void TickPausedWhileWriting_data();
    void TickPausedWhileWriting();
    void TickResumedAfterAnException();
};

// Lets the data functions use the enum as a column type in QTest::addColumn.
Q_DECLARE_METATYPE(SessionListModel::Columns)

namespace {

// Rows of texts that note whether the tick ran while they were read, and can fail at a row.
class ProbeModel : public QAbstractTableModel {
public:
    // Keeps a reference to the tick flag, not a copy, so it sees Pause turn it off. The flag's
    // owner must outlive the model.
    ProbeModel(const bool& ticking, int rows, int failingRow = -1)
        : Ticking(ticking), Rows(rows), FailingRow(failingRow)
    {
    }
    int rowCount(const QModelIndex& = {}) const override { return Rows; }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    // Only display text is served. The failing row throws before it is noted, so a failed read
    // never sets ReadWhileTicking.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (index.row() == FailingRow)
            throw std::runtime_error("scripted failure of the list");
        // Once set it stays set, so one cell read while ticking is enough to show it.
        ReadWhileTicking = ReadWhileTicking || Ticking;
        return QStringLiteral("r%1c%2").arg(index.row()).arg(index.column());
    }

    mutable bool ReadWhileTicking = false;

private:
    const bool& Ticking;
    const int Rows;
    const int FailingRow;
};

// A tick as the main window keeps it: pausing says whether it ran.
struct FakeTick {
    bool Ticking = true;
    QList<bool> Resumed;
    // Pause hands back the previous state and turns ticking off in one step, so a tick that was
    // already paused stays paused. Both lambdas capture this, so they act on the FakeTick they
    // were made in.
    std::function<bool()> Pause = [this] { return std::exchange(Ticking, false); };
    std::function<void(bool)> Resume = [this](bool wasTicking) {
        // Every Resume is recorded, so a test can tell one call from none or two.
        Resumed << wasTicking;
        Ticking = wasTicking;
    };
};

} // namespace

void TestCsvExport::initTestCase()
{
    // A fixed locale makes the dates, times and sizes the list model formats match the expected
    // text, such as "1/2/2027" and "12:00:30 AM".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestCsvExport::FieldsAsTheyStand_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("line");

    // Each field is written in double quotes, fields are joined by ", " and each line ends in
    // CRLF.
    QTest::newRow("five fields") << QStringList{"12/12/2026", "10:00:00 AM", "00:00:00", "0 bytes", "1.5 MB"}
                                 << QByteArray(
                                        "\"12/12/2026\", \"10:00:00 AM\", \"00:00:00\", \"0 bytes\", \"1.5 MB\"\r\n");
    QTest::newRow("empty field") << QStringList{"10.0.0.1", ""} << QByteArray("\"10.0.0.1\", \"\"\r\n");
    // Inner quotes and commas are written as they stand: neither doubled nor escaped.
    QTest::newRow("quote and comma kept inside")
        << QStringList{"say \"hi\"", "1,5 KB"} << QByteArray("\"say \"hi\"\", \"1,5 KB\"\r\n");
    QTest::newRow("one field") << QStringList{"x"} << QByteArray("\"x\"\r\n");
    // Replaced where it stands, as when the whole line is encoded at once.
    QTest::newRow("lone surrogates at a field's ends")
        << QStringList{QStringLiteral("x") + QChar(0xD83C), QString(QChar(0xDF10)) + QStringLiteral("y")}
        << QByteArray("\"x\xEF\xBF\xBD\", \"\xEF\xBF\xBDy\"\r\n");
    // The no-break spaces and Cyrillic letters are written as UTF-8. The file starts right at the
    // first quote, with no byte-order mark.
    QTest::newRow("non-ASCII in UTF-8") << QStringList{QStringLiteral("3.\u00A012.\u00A02026"),
                                                       QStringLiteral("1,0 \u041A\u0411")}
                                        << QByteArray("\"3.\xC2\xA0"
                                                      "12.\xC2\xA0"
                                                      "2026\", \"1,0 \xD0\x9A\xD0\x91\"\r\n");
}

void TestCsvExport::FieldsAsTheyStand()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, line);

    // A fresh folder per row, so the file holds only the line this row writes.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log.csv"));
    QString error;
    QVERIFY2(CsvExport::AppendRows(path, {fields}, &error), qPrintable(error));
    QCOMPARE(ReadFile(path), line);
}

void TestCsvExport::ListRowsAsShown_data()
{
    QTest::addColumn<SessionListModel::Columns>("columns");
    QTest::addColumn<QByteArray>("line");

    // The main window's five columns are date, time, duration, sent and received. 1024 bytes sent
    // shows in bytes and 1025 received as "1.0 KB".
    QTest::newRow("main window") << SessionListModel::Columns::Main
                                 << QByteArray(
                                        "\"1/2/2027\", \"12:00:30 AM\", \"00:00:00\", \"1024 bytes\", \"1.0 KB\"\r\n");
    // The reports window adds the local address and an empty field where a public address would
    // stand.
    QTest::newRow("reports window")
        << SessionListModel::Columns::Reports
        << QByteArray("\"1/2/2027\", \"12:00:30 AM\", \"00:00:00\", \"1024 bytes\", \"1.0 KB\", \"192.168.1.20\", "
                      "\"\"\r\n");
}

void TestCsvExport::ListRowsAsShown()
{
    QFETCH(SessionListModel::Columns, columns);
    QFETCH(QByteArray, line);

    QTemporaryDir folder;
    RecordList records(folder.path() + u'/');
    // The start value is the one shown as "1/2/2027" and "12:00:30 AM" in the expected lines.
    const double start = ToDateTimeValue(QDateTime(QDate(2027, 1, 2), QTime(0, 0, 30)));
    for (int i = 0; i < 2; ++i) {
        records.ChangeRecord(records.CreateRecord(), [&](TAccessLog& record) {
            record.SetStartTime(start);
            record.SetEndTime(start - 2.0 / 24); // ends before it starts: no duration
            record.SetBytesSent(1024);
            record.SetBytesReceived(1025);
            record.SetLocalIP(QStringLiteral("192.168.1.20")); // no public address learned
        });
    }
    // The export reads the rows Fill put into the model, not the record list directly.
    SessionListModel list(records, columns);
    list.Fill();
    const QString path = folder.filePath(QStringLiteral("log.csv"));
    QString error;
    QVERIFY2(CsvExport::AppendRows(path, list, &error), qPrintable(error));
    // The two identical records give the same line twice, and no header line is written before
    // them.
    QCOMPARE(ReadFile(path), line + line);
}

void TestCsvExport::AddsAtTheEnd()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log.csv"));
    // The earlier text, including its unterminated last line, must stay byte for byte. The new
    // rows follow it directly, with no line end added in between.
    const QByteArray earlier("\"kept\", \"as it was\"\r\nno line end");
    WriteFile(path, earlier);
    const QList<QStringList> rows{{"a", "1"}, {"b", "2"}};
    const QByteArray lines("\"a\", \"1\"\r\n\"b\", \"2\"\r\n");

    for (int i = 0; i < 2; ++i)
        QVERIFY(CsvExport::AppendRows(path, rows));
    QCOMPARE(ReadFile(path), earlier + lines + lines);
}

void TestCsvExport::NoRows_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");

    QTest::newRow("new file") << false << QByteArray();
    QTest::newRow("empty file") << true << QByteArray();
    QTest::newRow("file with lines") << true << QByteArray("\"a\", \"1\"\r\n");
}

void TestCsvExport::NoRows()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log.csv"));
    if (exists)
        WriteFile(path, before);
    QString error;
    // An export of no rows still succeeds and leaves a file: a new, empty one, or the existing one
    // unchanged.
    QVERIFY2(CsvExport::AppendRows(path, QList<QStringList>(), &error), qPrintable(error));
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(ReadFile(path), before);
}

void TestCsvExport::UnwritableTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    // The reasons are the system's error texts. The message is the native path, ": " and that
    // text.
    QTest::newRow("missing folder") << QStringLiteral("missing/log.csv") << QStringLiteral("No such file or directory");
    QTest::newRow("folder as the target") << QStringLiteral("folder.csv") << QStringLiteral("Is a directory");
}

void TestCsvExport::UnwritableTarget()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    // folder.csv exists as a folder in both rows. In the first row the target's parent folder is
    // missing instead.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.csv")));
    const QString path = folder.filePath(name);
    QString error;
    QVERIFY(!CsvExport::AppendRows(path, {{"a", "1"}}, &error));
    QCOMPARE(error, QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason);
    // Neither row may leave a regular file behind at the path.
    QVERIFY(!QFileInfo(path).isFile());
}

void TestCsvExport::FailedWriteTakesTheExportBack_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("added to a file") << true;
    QTest::newRow("new file") << false;
}

// A write that fails part-way, as on a full disk, would leave a row cut off mid-field: the
// file is taken back to what it held before the export, and a file the export made goes.
void TestCsvExport::FailedWriteTakesTheExportBack()
{
    QFETCH(bool, exists);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log.csv"));
    const QByteArray earlier("\"earlier\"\r\n");
    if (exists)
        WriteFile(path, earlier);
    // Enough rows to take several writes.
    QList<QStringList> rows;
    QByteArray lines;
    // Each line is 11 bytes plus the number's digits. Over 0 to 19999 the digits add up to 88890,
    // so the lines total 308890 bytes, about twice the limit.
    for (int i = 0; i < 20000; ++i) {
        rows << QStringList{QString::number(i), QStringLiteral("row")};
        lines += "\"" + QByteArray::number(i) + "\", \"row\"\r\n";
    }
    constexpr qint64 limit = 150 * 1024;
    QVERIFY(earlier.size() + lines.size() > limit);

    QString error;
    {
        // The limit holds only inside the braces and is gone before the second export runs.
        const FileSizeLimit full(limit);
        QVERIFY(!CsvExport::AppendRows(path, rows, &error));
    }
    QCOMPARE(error, QDir::toNativeSeparators(path) + QStringLiteral(": File too large"));
    // A file the failed export created must be removed again, and an existing one kept.
    QCOMPARE(QFileInfo::exists(path), exists);
    if (exists)
        QCOMPARE(ReadFile(path), earlier);

    // With room again, the same export writes every row after what was there.
    QVERIFY2(CsvExport::AppendRows(path, rows, &error), qPrintable(error));
    // The retry adds the same rows after what was there, with nothing of the failed attempt in
    // between.
    QCOMPARE(ReadFile(path), (exists ? earlier : QByteArray()) + lines);
}

void TestCsvExport::TickPausedWhileWriting_data()
{
    QTest::addColumn<bool>("ticking"); // false: paused already, as during the start-up animation
    QTest::newRow("ticking") << true;
    QTest::newRow("not ticking") << false;
}

void TestCsvExport::TickPausedWhileWriting()
{
    QFETCH(bool, ticking);

    FakeEnvironment env;
    FakeTick tick;
    tick.Ticking = ticking;
    // The model shares tick.Ticking, so every cell read can check whether the tick was running at
    // that moment.
    ProbeModel list(tick.Ticking, 3);
    // The chosen name has no extension, and the export writes to sessions.csv, as the read below
    // shows.
    env.SaveAnswers = {env.Folders.filePath(QStringLiteral("sessions"))};
    QVERIFY(CsvExport::ExportList(env, nullptr, list, tick.Pause, tick.Resume));

    // Every cell was read after Pause turned ticking off.
    QVERIFY(!list.ReadWhileTicking);
    // Resume ran once, with the state Pause found, so a tick that was paused already is not
    // started.
    QCOMPARE(tick.Resumed, QList<bool>{ticking});
    // The dialog is recorded as its title and filter, joined by '|'.
    QCOMPARE(env.SaveDialogs, QStringList{QStringLiteral("Export Log to CSV|Excel .csv (*.csv)")});
    QCOMPARE(ReadFile(env.Folders.filePath(QStringLiteral("sessions.csv"))),
             QByteArray("\"r0c0\", \"r0c1\"\r\n\"r1c0\", \"r1c1\"\r\n\"r2c0\", \"r2c1\"\r\n"));
    QVERIFY(env.Messages.isEmpty()); // the caller tells the completion
}

void TestCsvExport::TickResumedAfterAnException()
{
    FakeEnvironment env;
    FakeTick tick;
    // Row 1 throws after row 0 has been read, so the export stops partway through the list.
    ProbeModel list(tick.Ticking, 3, 1);
    env.SaveAnswers = {env.Folders.filePath(QStringLiteral("sessions.csv"))};
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, CsvExport::ExportList(env, nullptr, list, tick.Pause, tick.Resume));
    // Resume still ran once, with the running state Pause found, although the export left by an
    // exception.
    QCOMPARE(tick.Resumed, QList<bool>{true});
    QVERIFY(tick.Ticking);
    // Nothing of an export that did not finish is left.
    QVERIFY(!QFileInfo::exists(env.Folders.filePath(QStringLiteral("sessions.csv"))));
}

QTEST_GUILESS_MAIN(TestCsvExport)
#include "TestCsvExport.moc"
