// SPDX-License-Identifier: GPL-3.0-or-later
#include "Globals.h"
#include "LogFile.h"
#include "SessionListModel.h"

#include <QTemporaryDir>
#include <QTest>

class TestSessionListModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void ShowsTheListAsItStoodAtTheFill();
};

void TestSessionListModel::initTestCase()
{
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
            record.SetBytesReceived(1048577);
        });
    }
    SessionListModel model(records);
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
    records.CreateRecord();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(row(1).at(3), QStringLiteral("2.0 KB"));
    model.Fill();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(row(1).at(3), QStringLiteral("0 bytes"));
}

QTEST_GUILESS_MAIN(TestSessionListModel)
#include "TestSessionListModel.moc"
