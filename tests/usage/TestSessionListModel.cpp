// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvExport.h"
#include "Globals.h"
#include "LogFile.h"
#include "SessionListModel.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

class TestSessionListModel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before any test function, so the time zone and locale it sets hold
    // for every expected text below.
    void initTestCase();
    void ShowsTheListAsItStoodAtTheFill();
    void Columns_data();
    void Columns();
    void TextsOfEveryStartTime_data();
    void TextsOfEveryStartTime();
    void FollowsTheLocale();
};

// Registering the enum as a metatype lets Columns_data store it in a data column and lets Columns
// read it back with QFETCH.
Q_DECLARE_METATYPE(SessionListModel::Columns)

void TestSessionListModel::initTestCase()
{
    // A zone with clock changes, so that a start in the hour the clocks skip is among the cases.
    qputenv("TZ", "Europe/Berlin");
    // US English makes the expected literals take the "3/3/2026" and "8:30:05 AM" forms;
    // FollowsTheLocale switches away from it and back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestSessionListModel::ShowsTheListAsItStoodAtTheFill()
{
    QTemporaryDir folder;
    RecordList records(folder.path() + u'/');
    const double start = ToDateTimeValue(QDateTime(QDate(2026, 3, 3), QTime(8, 30, 5)));
    for (int i = 0; i < 2; ++i) {
        records.ChangeRecord(records.CreateRecord(), [&](TAccessLog& record) {
            record.SetStartTime(start + i);
            record.SetEndTime(start + i + 1.5 / 24);
            record.SetBytesSent(2048);
            // 2048 bytes shows as "2.0 KB" and 1048577 bytes, one more than 1024 × 1024, as "1.0
            // MB", both with one decimal.
            record.SetBytesReceived(1048577);
        });
    }
    SessionListModel model(records);
    // A newly built model has no rows; only Fill reads the records.
    QCOMPARE(model.rowCount(), 0);
    model.Fill();
    QCOMPARE(model.rowCount(), 2);
    auto row = [&](int index) {
        QStringList texts;
        for (int column = 0; column < model.columnCount(); ++column)
            texts << model.index(index, column).data().toString();
        return texts;
    };
    QCOMPARE(row(0), QStringList({"3/3/2026", "8:30:05 AM", "01:30:00", "2.0 KB", "1.0 MB"}));
    QCOMPARE(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::Alignment());

    // The session in progress changes every tick, but its row keeps the values of the fill,
    // and a record opened since shows only at the next fill.
    records.ChangeRecord(records.RecordCount() - 1, [](TAccessLog& record) { record.SetBytesSent(0); });
    // The new record goes to the end of the list, so the changed record keeps row 1 after the next
    // fill.
    records.CreateRecord();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(row(1).at(3), QStringLiteral("2.0 KB"));
    model.Fill();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(row(1).at(3), QStringLiteral("0 bytes"));
}

void TestSessionListModel::Columns_data()
{
    QTest::addColumn<SessionListModel::Columns>("columns");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("rightAligned");

    // In the main layout the duration and both byte columns are right-aligned. 1024 still shows in
    // bytes while 1025 moves to "1.0 KB", so the line between them lies at exactly 1024.
    QTest::newRow("main window") << SessionListModel::Columns::Main
                                 << QStringList{"Date", "Time", "Duration", "Send", "Receive"}
                                 << QStringList{"3/3/2026", "11:59:59 PM", "00:00:00", "1024 bytes", "1.0 KB"}
                                 << QList<int>{2, 3, 4};
    // The reports layout adds the two address columns and does not right-align the duration. Its
    // remote address is empty because the records never set one.
    QTest::newRow("reports window") << SessionListModel::Columns::Reports
                                    << QStringList{"Date",    "Time",     "Duration", "Send",
                                                   "Receive", "Local IP", "Remote IP"}
                                    << QStringList{"3/3/2026", "11:59:59 PM",     "00:00:00", "1024 bytes",
                                                   "1.0 KB",   "192.168.100.200", ""}
                                    << QList<int>{3, 4};
}

void TestSessionListModel::Columns()
{
    QFETCH(SessionListModel::Columns, columns);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, rightAligned);

    QTemporaryDir folder;
    RecordList records(folder.path() + u'/');
    const double start = ToDateTimeValue(QDateTime(QDate(2026, 3, 3), QTime(23, 59, 59)));
    // Two records, so that both the texts taken at the fill and those formed on demand are read.
    for (int i = 0; i < 2; ++i) {
        records.ChangeRecord(records.CreateRecord(), [&](TAccessLog& record) {
            record.SetStartTime(start);
            // The end lies an hour before the start, so the duration would be -1/24 of a day; the
            // model shows it as "00:00:00" rather than with a sign.
            record.SetEndTime(start - 1.0 / 24); // negative: shown as zero
            record.SetBytesSent(1024);
            record.SetBytesReceived(1025);
            record.SetLocalIP(QStringLiteral("192.168.100.200"));
        });
    }
    SessionListModel model(records, columns);
    model.Fill();
    QCOMPARE(model.columnCount(), headings.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList shown;
        for (int column = 0; column < model.columnCount(); ++column)
            shown << model.index(row, column).data().toString();
        QCOMPARE(shown, texts);
    }
    QStringList shownHeadings;
    for (int column = 0; column < model.columnCount(); ++column) {
        shownHeadings << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const auto alignment = model.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        // Masking keeps only the horizontal flags, so any column not listed must be exactly
        // AlignLeft, not merely free of AlignRight.
        QCOMPARE(alignment & Qt::AlignHorizontal_Mask, rightAligned.contains(column) ? Qt::AlignRight : Qt::AlignLeft);
    }
    QCOMPARE(shownHeadings, headings);
    // The column after the last one is out of range and must give an invalid index.
    QVERIFY(!model.index(0, model.columnCount()).isValid());
}

void TestSessionListModel::TextsOfEveryStartTime_data()
{
    QTest::addColumn<double>("start");

    const double day = ToDateTimeValue(QDateTime(QDate(2026, 3, 3), QTime(0, 0)));
    QTest::newRow("afternoon") << day + 0.6;
    QTest::newRow("midnight") << day;
    // 86399999 / 86400000 of a day is one millisecond before the next midnight.
    QTest::newRow("last millisecond") << day + 86399999.0 / 86400000;
    // 0.9999999999 of a day falls about 8.6 microseconds before midnight, close enough that
    // rounding carries it into the next day.
    QTest::newRow("rounds up to the next day") << day + 0.9999999999;
    QTest::newRow("half a millisecond before midnight") << day + 86399999.5 / 86400000;
    // 2.5 / 24 after midnight is 02:30, which falls in the hour skipped on that date in the zone
    // set by initTestCase.
    QTest::newRow("in the hour the clocks skip")
        << ToDateTimeValue(QDateTime(QDate(2026, 3, 29), QTime(0, 0))) + 2.5 / 24;
    QTest::newRow("day zero") << 0.0;
    QTest::newRow("before day zero") << -1.25;
    QTest::newRow("before day zero, rounding up") << -1.9999999999;
    QTest::newRow("year 9999") << 2958465.75;
    QTest::newRow("far beyond any calendar") << 1e300;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
}

// Every row shows, and exports, the texts the session's record makes: the date and time of its
// start as FromDateTimeValue gives them, whatever the value holds.
void TestSessionListModel::TextsOfEveryStartTime()
{
    QFETCH(double, start);

    QTemporaryDir folder;
    RecordList records(folder.path() + u'/');
    // The row under test, then the session in progress, whose texts are taken at the fill.
    for (int i = 0; i < 2; ++i) {
        records.ChangeRecord(records.CreateRecord(), [&](TAccessLog& record) {
            record.SetStartTime(start);
            record.SetEndTime(start + 0.01);
            record.SetBytesSent(123456789);
            record.SetRemoteIP(QStringLiteral("203.0.113.7"));
        });
    }
    // A copy of the first record gives the duration the formatting helpers must produce, built
    // from the same stored start and end values.
    const TAccessLog record = *records.RecordAt(0);
    const QDateTime local = FromDateTimeValue(start);
    // The expected texts come from the same helpers the model is meant to use, so each odd start
    // value only has to match them, whatever they make of it. The received bytes are never set, so
    // the last column is expected to show zero.
    const QStringList expected{FormatShortDate(local.date()), FormatLongTime(local.time()),
                               FormatDuration(record.EndTime() - record.StartTime()), FormatBytes1(123456789),
                               FormatBytes1(0)};
    for (const auto columns : {SessionListModel::Columns::Main, SessionListModel::Columns::Reports}) {
        SessionListModel model(records, columns);
        model.Fill();
        // The reports layout adds the local address, left empty here, and the remote address after
        // the main columns.
        const QStringList texts = columns == SessionListModel::Columns::Main
                                      ? expected
                                      : expected + QStringList{QString(), QStringLiteral("203.0.113.7")};
        for (int row = 0; row < 2; ++row) {
            QStringList shown;
            for (int column = 0; column < model.columnCount(); ++column)
                shown << model.index(row, column).data().toString();
            QCOMPARE(shown, texts);
            // The CSV export role on column 0 gives the whole row at once and must match the
            // displayed texts cell for cell.
            QCOMPARE(model.index(row, 0).data(CsvExport::RowTextsRole).toStringList(), texts);
        }
    }
}

// The texts are formed in the locale of the moment, not in the one of the first row formed.
void TestSessionListModel::FollowsTheLocale()
{
    QTemporaryDir folder;
    RecordList records(folder.path() + u'/');
    for (int i = 0; i < 2; ++i) {
        records.ChangeRecord(records.CreateRecord(), [](TAccessLog& record) {
            record.SetStartTime(ToDateTimeValue(QDateTime(QDate(2026, 3, 3), QTime(15, 4, 5))));
            record.SetEndTime(record.StartTime());
        });
    }
    SessionListModel model(records);
    model.Fill();
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("3/3/2026"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("3:04:05 PM"));
    // The model is not filled again, so the German forms can only come from formatting at read
    // time in the current default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("03.03.2026"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("15:04:05"));
    // Putting US English back restores the default that initTestCase set.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The tests run under a console application, so no display is needed.
QTEST_GUILESS_MAIN(TestSessionListModel)
#include "TestSessionListModel.moc"
