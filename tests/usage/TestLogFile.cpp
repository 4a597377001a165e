// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeLimit.h"
#include "LogFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <numeric>
#include <optional>

namespace {

// The table below is 104 bytes, and the sizes in these tests, such as 416 for four records, assume
// that record size.
constexpr int Size = TAccessLog::Size;

// One record as the file holds it, field by field.
const QByteArray Layout = QByteArray::fromHex("07000000"                         //  0 Id 7
                                              "00000000"                         //  4 reserved
                                              "0000000010f9e540"                 //  8 StartTime 45000.5
                                              "0000000018f9e540"                 // 16 EndTime 45000.75
                                              "0000000000000000"                 // 24 reserved
                                              "00f2052a01000000"                 // 32 BytesSent 5,000,000,000
                                              "141a99be1c000000"                 // 40 BytesReceived 123,456,789,012
                                              "0c3139322e3136382e312e3230000000" // 48 LocalIP "192.168.1.20"
                                              "0b3230332e302e3131332e3500000000" // 64 RemoteIP "203.0.113.5"
                                              "000000000000000000000000"         // 80 reserved
                                              "000000000000000000000000");

// The record comes by value, so Layout itself is never changed. Only the first four bytes, the Id,
// are overwritten.
QByteArray WithId(QByteArray record, qint32 id)
{
    qToLittleEndian(id, record.data());
    return record;
}

// Layout records with the given Ids, then `tail` bytes of a partial record.
QByteArray LogBytes(const QList<qint32>& ids, int tail = 0)
{
    // Example: LogBytes({10, 11, 12}, 38) is 3 * 104 + 38 = 350 bytes, the last 38 all 0xEE.
    QByteArray bytes;
    for (qint32 id : ids)
        bytes += WithId(Layout, id);
    return bytes + QByteArray(tail, '\xEE');
}

// Layout with every reserved byte set.
QByteArray WithReserved(qint32 id)
{
    // Each reserved run is filled with 0xA0, 0xA1 and so on, starting over at each run. That makes
    // them non-zero, so a rewrite that dropped them would show.
    QByteArray record = WithId(Layout, id);
    for (auto [offset, length] : {std::pair(4, 4), std::pair(24, 8), std::pair(80, 24)})
        for (int i = 0; i < length; ++i)
            record[offset + i] = char(0xA0 + i);
    return record;
}

QByteArray Bytes(const TAccessLog& record)
{
    // The record's raw bytes, exactly as the file stores them.
    return QByteArray(record.Data().data(), Size);
}

// Every record of the list, as the file holds them when each is at its own place.
QByteArray ListBytes(const RecordList& list)
{
    QByteArray bytes;
    for (int i = 0; i < list.RecordCount(); ++i)
        bytes += Bytes(*list.RecordAt(i));
    return bytes;
}

enum class Operation { LoadLog, AppendRecord, RewriteLog, DeleteRecord };

using ListChange = std::function<void(RecordList&)>;

// The writes that a full disk can stop.
enum class Write { Append, RewriteLast, RewriteLog, Delete };

// What happens to the log file behind the list's back.
enum class Change { Deleted, CutShort, Grown };

} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(ListChange)

class TestLogFile : public QObject {
    Q_OBJECT

private slots:
    void init();

    void ReadsEveryField();
    void WritesEveryField();
    void NeverUpdatedRecordLoads();
    void FirstSessionRecord();
    void WholeRecordsOnly_data();
    void WholeRecordsOnly();
    void SessionUpdates();
    void WrittenOnlyAtItsOwnPlace_data();
    void WrittenOnlyAtItsOwnPlace();
    void FailedAppendIsCutBackAndRetried();
    void FailedDeleteKeepsFileAndList();
    void FailuresKeepWrittenRecordsFirst_data();
    void FailuresKeepWrittenRecordsFirst();
    void FileChangedBehindTheList_data();
    void FileChangedBehindTheList();
    void IndexesOutliveGrowth();
    void OversizedLogMovedAside_data();
    void OversizedLogMovedAside();
    void ReservedBytesSurviveRewriteLog();
    void ReadLogLeavesTheFile();
    void Revision_data();
    void Revision();

    void IdsAfterLoading_data();
    void IdsAfterLoading();
    void IdsGoOnAfterClear();
    void RecordAtOutsideList_data();
    void RecordAtOutsideList();

    void ShortStrings_data();
    void ShortStrings();
    void DamagedLengthReadsFifteen();

    void FileErrors_data();
    void FileErrors();
    void FinishReportsItsFailure();

private:
    // An optional so that init can replace the folder before each test function and data row,
    // removing the previous one.
    std::optional<QTemporaryDir> Dir;
    QString Folder() const { return Dir->path() + u'/'; }
    // Folder() ends in '/', and the list is given the same folder, so this is where it keeps its
    // log.
    QString LogPath() const { return Folder() + RecordList::FileName; }
};

void TestLogFile::init()
{
    // emplace destroys the previous temporary folder before making a new one.
    Dir.emplace();
    QVERIFY(Dir->isValid());
}

void TestLogFile::ReadsEveryField()
{
    WriteFile(LogPath(), Layout);
    RecordList list(Folder());
    list.LoadLog();
    QCOMPARE(list.RecordCount(), 1);
    const TAccessLog record = *list.RecordAt(0);
    QCOMPARE(record.Id(), 7);
    QCOMPARE(record.StartTime(), 45000.5);
    QCOMPARE(record.EndTime(), 45000.75);
    QCOMPARE(record.BytesSent(), Q_INT64_C(5000000000));
    QCOMPARE(record.BytesReceived(), Q_INT64_C(123456789012));
    QCOMPARE(record.LocalIP(), QStringLiteral("192.168.1.20"));
    QCOMPARE(record.RemoteIP(), QStringLiteral("203.0.113.5"));
}

void TestLogFile::WritesEveryField()
{
    RecordList list(Folder());
    const int record = list.CreateRecord();
    // Id 7 replaces the Id that CreateRecord assigned. The start time is left for StartRecord,
    // whose write puts the record into the file.
    list.ChangeRecord(record, [](TAccessLog& fields) {
        fields.SetId(7);
        fields.SetEndTime(45000.75);
        fields.SetBytesSent(5000000000);
        fields.SetBytesReceived(123456789012);
        fields.SetLocalIP(QStringLiteral("192.168.1.20"));
        fields.SetRemoteIP(QStringLiteral("203.0.113.5"));
    });
    list.StartRecord(record, 45000.5);
    // The file must equal Layout byte for byte, reserved bytes zero included.
    QCOMPARE(ReadFile(LogPath()), Layout);
}

void TestLogFile::NeverUpdatedRecordLoads()
{
    QByteArray record = Layout;
    // Offset 16 is EndTime; a zero there still loads, and the start time is unaffected.
    record.replace(16, 8, QByteArray(8, '\0'));
    WriteFile(LogPath(), record);
    RecordList list(Folder());
    list.LoadLog();
    QCOMPARE(list.RecordCount(), 1);
    QCOMPARE(list.RecordAt(0)->EndTime(), 0.0);
    QCOMPARE(list.RecordAt(0)->StartTime(), 45000.5);
}

void TestLogFile::FirstSessionRecord()
{
    RecordList list(Folder());
    // A record created before a load with no file on disk survives the load unchanged, and the
    // load does not create the file.
    const TAccessLog kept = *list.RecordAt(list.CreateRecord());
    list.LoadLog();
    QCOMPARE(list.RecordCount(), 1);
    QCOMPARE(Bytes(*list.RecordAt(0)), Bytes(kept));
    QVERIFY(!QFile::exists(LogPath()));

    list.ClearRecords();
    list.StartRecord(list.CreateRecord(), 45000.5);
    QByteArray expected(Size, '\0');
    // After the clear, the first new record is written with its Id and start time set and every
    // other byte zero.
    expected.replace(0, 16, QByteArray::fromHex("01000000000000000000000010f9e540"));
    QCOMPARE(ReadFile(LogPath()), expected);
}

void TestLogFile::WholeRecordsOnly_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("sizeAfterAppend");

    // An empty file or a lone partial record loads nothing, and the first append writes the record
    // at offset 0, so the file becomes 104 bytes rather than 207.
    QTest::newRow("empty") << QByteArray() << 0 << 104;
    QTest::newRow("partial record only") << LogBytes({}, 103) << 0 << 104;
    QTest::newRow("three records") << LogBytes({10, 11, 12}) << 3 << 416;
    // The 38 trailing bytes are not loaded, and the append writes over them: 3 * 104 + 104 = 416.
    QTest::newRow("three records and a partial") << LogBytes({10, 11, 12}, 38) << 3 << 416;
    // Over 3 MB: the load readies whole large pages of the list for the read.
    QList<qint32> manyIds(30000);
    // Ids 0 to 29999, so every loaded record differs from the others.
    std::iota(manyIds.begin(), manyIds.end(), 0);
    // 30001 * 104 = 3120104 bytes after the append, with the 103-byte tail replaced.
    QTest::newRow("thirty thousand records and a partial") << LogBytes(manyIds, 103) << 30000 << 30001 * 104;
}

void TestLogFile::WholeRecordsOnly()
{
    QFETCH(QByteArray, file);
    QFETCH(int, count);
    QFETCH(int, sizeAfterAppend);

    WriteFile(LogPath(), file);
    RecordList list(Folder());
    list.LoadLog();
    QCOMPARE(list.RecordCount(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(Bytes(*list.RecordAt(i)), file.mid(i * Size, Size));

    const int added = list.CreateRecord();
    list.StartRecord(added, 45001.0);
    const QByteArray after = ReadFile(LogPath());
    QCOMPARE(after.size(), sizeAfterAppend);
    // The whole records loaded stay untouched in front of the appended one.
    QCOMPARE(after.first(count * Size), file.first(count * Size));
    QCOMPARE(after.last(Size), Bytes(*list.RecordAt(added)));
}

void TestLogFile::SessionUpdates()
{
    RecordList list(Folder());
    // On an empty list, touching or finishing the newest does nothing and creates no file.
    list.TouchNewest(45000.6);
    list.FinishNewest(45000.6);
    QVERIFY(!QFile::exists(LogPath()));

    const int first = list.CreateRecord();
    list.StartRecord(first, 45000.5);
    list.FinishRecord(first, 45000.6);
    const int session = list.CreateRecord();
    list.StartRecord(session, 45000.7);
    const QByteArray started = ReadFile(LogPath());

    list.TouchNewest(45000.8);
    // TouchNewest changes the end time in memory only; the file still holds the started record.
    QCOMPARE(list.RecordAt(session)->EndTime(), 45000.8);
    QCOMPARE(ReadFile(LogPath()), started);

    list.FinishNewest(45000.9);
    QCOMPARE(list.RecordAt(session)->EndTime(), 45000.9);
    // FinishNewest writes the new end time to the record's own place, after the finished first
    // record.
    QCOMPARE(ReadFile(LogPath()), Bytes(*list.RecordAt(first)) + Bytes(*list.RecordAt(session)));
}

void TestLogFile::WrittenOnlyAtItsOwnPlace_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("loaded");   // the record finished is the file's last, else a new one
    QTest::addColumn<bool>("deleted");  // the file is deleted behind the list's back first
    QTest::addColumn<int>("writtenAt"); // -1: nowhere

    // The second of two loaded records is rewritten at offset 104, over itself.
    QTest::newRow("loaded record, over itself") << LogBytes({1, 2}) << true << false << 104;
    // The rewrite lands at 104 and the 52-byte tail after it stays.
    QTest::newRow("loaded record, a partial record behind it") << LogBytes({1, 2}, 52) << true << false << 104;
    // A record that never reached the file must not land on the previous session's bytes.
    QTest::newRow("new record, appended") << LogBytes({1}) << false << false << 104;
    // The new record starts at 104, replacing the 50 partial bytes and making the file 208 bytes.
    QTest::newRow("new record over a partial record") << LogBytes({1}, 50) << false << false << 104;
    QTest::newRow("new record, empty file") << QByteArray() << false << false << 0;
    // FinishRecord still reports success, and the file stays missing.
    QTest::newRow("file deleted meanwhile: nothing written") << LogBytes({1, 2}) << true << true << -1;
}

void TestLogFile::WrittenOnlyAtItsOwnPlace()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, loaded);
    QFETCH(bool, deleted);
    QFETCH(int, writtenAt);

    WriteFile(LogPath(), file);
    RecordList list(Folder());
    list.LoadLog();
    const int record = loaded ? list.RecordCount() - 1 : list.CreateRecord();
    if (deleted)
        QVERIFY(QFile::remove(LogPath()));
    list.ChangeRecord(record, [](TAccessLog& fields) { fields.SetBytesReceived(777); });
    QVERIFY(list.FinishRecord(record, 45000.75));

    QByteArray expected = deleted ? QByteArray() : file;
    // replace past the end extends the array, which is how an appended record is expected.
    if (writtenAt >= 0)
        expected.replace(writtenAt, Size, Bytes(*list.RecordAt(record)));
    QCOMPARE(ReadFile(LogPath()), expected);
}

void TestLogFile::FailedAppendIsCutBackAndRetried()
{
    WriteFile(LogPath(), LogBytes({1, 2}));
    RecordList list(Folder());
    list.LoadLog();
    const int first = list.CreateRecord();
    {
        // 2 * 104 + 8 = 216 bytes, so only the first 8 bytes of the new record fit before the
        // append fails.
        const FileSizeLimit full(2 * Size + 8);
        try {
            list.StartRecord(first, 45001.0);
            QFAIL("the append did not fail");
        } catch (const LogFileError& error) {
            QVERIFY2(QString::fromLocal8Bit(error.what()).endsWith(QStringLiteral(": File too large")), error.what());
        }
        QCOMPARE(ReadFile(LogPath()), LogBytes({1, 2})); // the 8 bytes that fitted are gone again
        QString error;
        // The newest record is first, which never reached the file; finishing it fails with the
        // same reason rather than writing it anywhere.
        QVERIFY(!list.FinishNewest(45001.1, &error));
        QVERIFY2(error.endsWith(QStringLiteral(": File too large")), qPrintable(error));
        QCOMPARE(ReadFile(LogPath()), LogBytes({1, 2})); // the earlier session stays as it was
    }
    // The next session waits behind the first that never reached the file, and both go in order.
    const int second = list.CreateRecord();
    list.StartRecord(second, 45002.0);
    // With room again, the second record's append writes the first, still pending, ahead of it, so
    // both land in list order at 208 and 312.
    QCOMPARE(ReadFile(LogPath()), LogBytes({1, 2}) + Bytes(*list.RecordAt(first)) + Bytes(*list.RecordAt(second)));
    list.ChangeRecord(first, [](TAccessLog& fields) { fields.SetBytesSent(99); });
    // first is now on file, so its finish rewrites it at 208 and leaves the second as it was.
    QVERIFY(list.FinishRecord(first, 45001.9));
    QCOMPARE(ReadFile(LogPath()), LogBytes({1, 2}) + Bytes(*list.RecordAt(first)) + Bytes(*list.RecordAt(second)));
}

void TestLogFile::FailedDeleteKeepsFileAndList()
{
    const QByteArray file = LogBytes({1, 2, 3});
    WriteFile(LogPath(), file);
    RecordList list(Folder());
    list.LoadLog();
    {
        // The new file would fit, but not beside the old one; a rename never needs room.
        const FileSizeLimit full(Size);
        QVERIFY_THROWS_EXCEPTION(LogFileError, list.DeleteRecord(0));
    }
    // The failed delete leaves both the list and the file as they were.
    QCOMPARE(list.RecordCount(), 3);
    QCOMPARE(ReadFile(LogPath()), file);
    // Only the log is in the folder afterwards: the failed delete left no other file behind.
    QCOMPARE(QDir(Dir->path()).entryList(QDir::Files), QStringList{RecordList::FileName});

    list.DeleteRecord(0);
    // With room, the delete rewrites the file without record 1.
    QCOMPARE(ReadFile(LogPath()), LogBytes({2, 3}));
    const int next = list.CreateRecord();
    list.StartRecord(next, 45003.0);
    // Index 0 is now the record with Id 2. Finishing it writes offset 0, while next was appended
    // at 208.
    QVERIFY(list.FinishRecord(0, 45003.5)); // written at its new place, 0
    QCOMPARE(ReadFile(LogPath()), Bytes(*list.RecordAt(0)) + LogBytes({3}) + Bytes(*list.RecordAt(next)));
}

void TestLogFile::FailuresKeepWrittenRecordsFirst_data()
{
    QTest::addColumn<Write>("write");
    QTest::addColumn<int>("loaded");   // records in the file at the start
    QTest::addColumn<int>("pending");  // records created after the load, never written
    QTest::addColumn<int>("limit");    // bytes a file may reach while the operation runs
    QTest::addColumn<int>("appended"); // pending records that reached the file all the same

    // 3 * 104 + 8 = 320 bytes: the first pending record fits whole after the two loaded ones, and
    // only 8 bytes of the second would. Those 8 must not stay.
    QTest::newRow("append of three, room for one") << Write::Append << 2 << 3 << 3 * Size + 8 << 1;
    QTest::newRow("append, no room") << Write::Append << 2 << 1 << 2 * Size << 0;
    // The limit is below the 208 bytes already on file, so the rewrite of the second record cannot
    // be done.
    QTest::newRow("rewrite of the last written record") << Write::RewriteLast << 2 << 0 << Size + 8 << 0;
    QTest::newRow("whole log rewritten") << Write::RewriteLog << 2 << 1 << Size << 0;
    QTest::newRow("record deleted") << Write::Delete << 3 << 1 << Size << 0;
}

void TestLogFile::FailuresKeepWrittenRecordsFirst()
{
    QFETCH(Write, write);
    QFETCH(int, loaded);
    QFETCH(int, pending);
    QFETCH(int, limit);
    QFETCH(int, appended);

    const QByteArray file = LogBytes(QList<qint32>{1, 2, 3}.first(loaded));
    WriteFile(LogPath(), file);
    RecordList list(Folder());
    list.LoadLog();
    for (int i = 0; i < pending; ++i)
        list.CreateRecord();
    {
        const FileSizeLimit full(limit);
        switch (write) {
        case Write::Append:
            // Appending the last record must first write the pending records ahead of it, in list
            // order, as the expected bytes below show.
            QVERIFY_THROWS_EXCEPTION(LogFileError, list.AppendRecord(list.RecordCount() - 1));
            break;
        case Write::RewriteLast:
            QVERIFY(!list.FinishRecord(loaded - 1, 45001.0));
            break;
        case Write::RewriteLog:
            QVERIFY_THROWS_EXCEPTION(LogFileError, list.RewriteLog());
            break;
        case Write::Delete:
            QVERIFY_THROWS_EXCEPTION(LogFileError, list.DeleteRecord(0));
            break;
        }
    }
    QCOMPARE(list.RecordCount(), loaded + pending);
    // The file keeps its original bytes plus only the pending records that reached it whole, in
    // list order.
    QCOMPARE(ReadFile(LogPath()), file + ListBytes(list).mid(loaded * Size, appended * Size));

    // Once the file can be written again, each record goes to its own place exactly once: the
    // written ones over themselves, the others appended in the list's order.
    for (int i = 0; i < list.RecordCount(); ++i)
        QVERIFY(list.FinishRecord(i, 45002.0));
    QCOMPARE(ReadFile(LogPath()), ListBytes(list));
}

void TestLogFile::FileChangedBehindTheList_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("appended"); // else the file is left as it was changed

    // The list still shows every session, so the file is written anew with all of them.
    QTest::newRow("deleted") << Change::Deleted << true;
    QTest::newRow("cut short in a record") << Change::CutShort << true;
    // As after a load that failed part-way: a record appended there would not be at its own
    // place, and its next rewrite would land on a session the list does not know.
    QTest::newRow("grown by a record") << Change::Grown << false;
}

void TestLogFile::FileChangedBehindTheList()
{
    QFETCH(Change, change);
    QFETCH(bool, appended);

    WriteFile(LogPath(), LogBytes({1, 2, 3}));
    RecordList list(Folder());
    list.LoadLog();
    switch (change) {
    case Change::Deleted:
        QVERIFY(QFile::remove(LogPath()));
        break;
    case Change::CutShort:
        // 104 + 50 bytes: the file now ends partway through the second record.
        QVERIFY(QFile::resize(LogPath(), Size + 50));
        break;
    case Change::Grown:
        // The file holds a fourth record the list did not load.
        WriteFile(LogPath(), LogBytes({1, 2, 3, 4}));
        break;
    }
    const QByteArray changed = ReadFile(LogPath());

    const int session = list.CreateRecord();
    if (appended) {
        list.StartRecord(session, 45001.0);
        QCOMPARE(ReadFile(LogPath()), ListBytes(list));
    } else {
        // StartRecord throws, and the grown file stays exactly as changed.
        QVERIFY_THROWS_EXCEPTION(LogFileError, list.StartRecord(session, 45001.0));
        QCOMPARE(ReadFile(LogPath()), changed);
    }
}

void TestLogFile::IndexesOutliveGrowth()
{
    WriteFile(LogPath(), LogBytes({1, 2}));
    RecordList list(Folder());
    list.LoadLog();
    // The two loaded records give this record Id 2, which is checked below.
    const int session = list.CreateRecord();
    // Far past the room the load left: the records move more than once.
    for (int i = 0; i < 1000; ++i)
        list.CreateRecord();
    list.ChangeRecord(session, [](TAccessLog& record) { record.SetBytesReceived(777); });
    QVERIFY(list.FinishRecord(session, 45001.0));
    // The index from CreateRecord still finds the same record, with the change made through it.
    QCOMPARE(list.RecordAt(session)->Id(), 2);
    QCOMPARE(list.RecordAt(session)->BytesReceived(), 777);
    // Only the two loaded records and the finished session are on file; the other thousand were
    // created but never written.
    QCOMPARE(ReadFile(LogPath()), ListBytes(list).first(3 * Size));
}

void TestLogFile::OversizedLogMovedAside_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("aside");

    // The oversized log moves to the first name that is free; names already taken are left with
    // their contents.
    QTest::newRow("first time") << QStringList{} << "atblogn.log.bad";
    QTest::newRow("bad taken") << QStringList{"atblogn.log.bad"} << "atblogn.log.bad.1";
    QTest::newRow("bad and bad.1 taken") << QStringList{"atblogn.log.bad", "atblogn.log.bad.1"} << "atblogn.log.bad.2";
}

void TestLogFile::OversizedLogMovedAside()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, aside);

    for (const QString& name : taken)
        WriteFile(Folder() + name, "earlier");
    {
        // Sparse: no disk space is used, and the loader must not allocate by the file's size.
        QFile huge(LogPath());
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(RecordList::MaxFileSize + 1));
    }
    // The list is made with a record in it so that the load can be seen to empty it.
    RecordList list(Folder());
    list.CreateRecord();
    // LoadLog returns the path the oversized file was moved to, loads nothing and leaves no log in
    // its place.
    QCOMPARE(list.LoadLog(), Folder() + aside);
    QCOMPARE(list.RecordCount(), 0);
    QVERIFY(!QFile::exists(LogPath()));
    // The moved file keeps its full size.
    QCOMPARE(QFileInfo(Folder() + aside).size(), RecordList::MaxFileSize + 1);
    for (const QString& name : taken)
        QCOMPARE(ReadFile(Folder() + name), QByteArray("earlier"));

    list.StartRecord(list.CreateRecord(), 45000.5);
    // The next append starts a fresh log holding one record.
    QCOMPARE(QFileInfo(LogPath()).size(), Size);
}

void TestLogFile::ReservedBytesSurviveRewriteLog()
{
    WriteFile(LogPath(), WithReserved(1) + WithReserved(2));
    RecordList list(Folder());
    list.LoadLog();
    // The record with Id 2 moves to index 0 and keeps its reserved bytes.
    list.DeleteRecord(0);
    list.ChangeRecord(0, [](TAccessLog& fields) { fields.SetBytesSent(0); });
    list.CreateRecord();
    list.RewriteLog();

    QByteArray kept = WithReserved(2);
    // Offset 32 is BytesSent, zeroed by the change above.
    kept.replace(32, 8, QByteArray(8, '\0'));
    // The new, never-written record has Id 2 and zero reserved bytes. RewriteLog writes it after
    // the loaded one.
    QCOMPARE(ReadFile(LogPath()), kept + WithId(QByteArray(Size, '\0'), 2));
}

void TestLogFile::ReadLogLeavesTheFile()
{
    WriteFile(LogPath(), LogBytes({1, 2}, 50));
    RecordList list(Folder());
    list.CreateRecord();
    // ReadLog replaces the list, dropping the record created before, with the file's whole
    // records. Unlike an append, it leaves the 50-byte tail in the file.
    list.ReadLog();
    QCOMPARE(ListBytes(list), LogBytes({1, 2}));
    QCOMPARE(ReadFile(LogPath()), LogBytes({1, 2}, 50));

    {
        QFile huge(LogPath());
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(RecordList::MaxFileSize + 1));
    }
    // An oversized file makes ReadLog throw and empty the list, but the file is neither moved nor
    // renamed.
    QVERIFY_THROWS_EXCEPTION(LogFileError, list.ReadLog());
    QCOMPARE(list.RecordCount(), 0);
    QCOMPARE(QFileInfo(LogPath()).size(), RecordList::MaxFileSize + 1);
    QCOMPARE(QDir(Folder()).entryList(QDir::Files), QStringList{RecordList::FileName});

    QVERIFY(QFile::remove(LogPath()));
    // With no file on disk, ReadLog does not create one.
    list.ReadLog();
    QVERIFY(!QFile::exists(LogPath()));
}

void TestLogFile::Revision_data()
{
    QTest::addColumn<ListChange>("change");
    QTest::addColumn<bool>("changed");

    // Rows set to true must change the revision: changes to the set of records, or to any record
    // but the newest. Rows set to false must keep it: changes to the newest, indexes outside the
    // list, and writes or deletes of the file alone.
    const auto setSent = [](TAccessLog& record) { record.SetBytesSent(99); };
    QTest::newRow("create") << ListChange([](RecordList& l) { l.CreateRecord(); }) << true;
    QTest::newRow("clear") << ListChange([](RecordList& l) { l.ClearRecords(); }) << true;
    QTest::newRow("load") << ListChange([](RecordList& l) { l.LoadLog(); }) << true;
    QTest::newRow("read") << ListChange([](RecordList& l) { l.ReadLog(); }) << true;
    QTest::newRow("delete an older record") << ListChange([](RecordList& l) { l.DeleteRecord(0); }) << true;
    QTest::newRow("delete the newest") << ListChange([](RecordList& l) { l.DeleteRecord(2); }) << true;
    QTest::newRow("change an older record") << ListChange([=](RecordList& l) { l.ChangeRecord(1, setSent); }) << true;
    QTest::newRow("start an older record") << ListChange([](RecordList& l) { l.StartRecord(1, 45001.0); }) << true;
    QTest::newRow("finish an older record") << ListChange([](RecordList& l) { l.FinishRecord(1, 45001.0); }) << true;

    QTest::newRow("change the newest") << ListChange([=](RecordList& l) { l.ChangeRecord(2, setSent); }) << false;
    QTest::newRow("touch the newest") << ListChange([](RecordList& l) { l.TouchNewest(45001.0); }) << false;
    QTest::newRow("start the newest") << ListChange([](RecordList& l) { l.StartRecord(2, 45001.0); }) << false;
    QTest::newRow("finish the newest") << ListChange([](RecordList& l) { l.FinishNewest(45001.0); }) << false;
    QTest::newRow("change outside") << ListChange([=](RecordList& l) { l.ChangeRecord(3, setSent); }) << false;
    QTest::newRow("delete outside") << ListChange([](RecordList& l) { l.DeleteRecord(-1); }) << false;
    QTest::newRow("rewrite log") << ListChange([](RecordList& l) { l.RewriteLog(); }) << false;
    QTest::newRow("rewrite the newest") << ListChange([](RecordList& l) { l.RewriteLastRecord(2); }) << false;
    QTest::newRow("delete log file") << ListChange([](RecordList& l) { l.DeleteLogFile(); }) << false;
    QTest::newRow("load a missing file") << ListChange([](RecordList& l) {
        l.DeleteLogFile();
        l.LoadLog();
    }) << false;
}

void TestLogFile::Revision()
{
    QFETCH(ListChange, change);
    QFETCH(bool, changed);

    RecordList list(Folder());
    // Three records all started and on file, so every row has an older record and a newest at
    // index 2 to act on.
    for (int i = 0; i < 3; ++i)
        list.StartRecord(list.CreateRecord(), 45000.5 + i);
    const quint64 before = list.Revision();
    change(list);
    QCOMPARE(list.Revision() != before, changed);
    // Another list never shows a revision this one has shown.
    QVERIFY(RecordList(Folder()).Revision() > qMax(before, list.Revision()));
}

void TestLogFile::IdsAfterLoading_data()
{
    QTest::addColumn<int>("destroyed");

    // Index 1 holds the loaded record with Id 3, and index 3 the new record, which also gets Id 3.
    QTest::newRow("loaded record with the same Id") << 1;
    QTest::newRow("new record") << 3;
}

void TestLogFile::IdsAfterLoading()
{
    QFETCH(int, destroyed);

    WriteFile(LogPath(), LogBytes({5, 3, 1}));
    RecordList list(Folder());
    list.LoadLog();
    // Per the numbers checked here, the new record's Id follows the records loaded and created so
    // far, not the Ids read: three loaded give 3, even though 5, 3 and 1 are on file.
    QCOMPARE(list.RecordAt(list.CreateRecord())->Id(), 3);
    QCOMPARE(list.RecordAt(1)->Id(), 3);

    QList<QByteArray> expected;
    for (int i = 0; i < list.RecordCount(); ++i)
        expected.append(Bytes(*list.RecordAt(i)));
    // Deleting by index must remove just that record, even though two records share Id 3.
    list.DeleteRecord(destroyed);
    expected.removeAt(destroyed);
    QCOMPARE(list.RecordCount(), expected.size());
    for (int i = 0; i < list.RecordCount(); ++i)
        QCOMPARE(Bytes(*list.RecordAt(i)), expected[i]);
}

void TestLogFile::IdsGoOnAfterClear()
{
    WriteFile(LogPath(), LogBytes({0, 0, 0}));
    RecordList list(Folder());
    list.LoadLog();
    list.CreateRecord();
    list.ClearRecords();
    QCOMPARE(list.RecordCount(), 0);
    QVERIFY(!list.Newest());
    list.LoadLog();
    // Three loaded, one created, the list cleared and three loaded again: the next record gets Id
    // 7, so clearing does not restart the count.
    QCOMPARE(list.RecordAt(list.CreateRecord())->Id(), 7);
}

void TestLogFile::RecordAtOutsideList_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");

    QTest::newRow("empty list") << 0 << 0;
    QTest::newRow("negative") << 2 << -1;
    QTest::newRow("record count") << 2 << 2;
    QTest::newRow("past the end") << 2 << 3;
}

void TestLogFile::RecordAtOutsideList()
{
    QFETCH(int, count);
    QFETCH(int, index);

    RecordList list(Folder());
    for (int i = 0; i < count; ++i)
        list.CreateRecord();
    // RecordAt gives null for any index outside 0 to count - 1, including on an empty list.
    QVERIFY(!list.RecordAt(index));
}

void TestLogFile::ShortStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("stored");

    // Each text is written over "255.255.255.255"; the field is the length byte and 15 bytes.
    const auto field = [](char length, const QByteArray& bytes) { return QByteArray(1, length) + bytes; };
    QTest::newRow("fifteen characters") << "192.168.100.200" << field(15, "192.168.100.200") << "192.168.100.200";
    QTest::newRow("sixteen characters") << "1234567890123456" << field(15, "123456789012345") << "123456789012345";
    QTest::newRow("shorter text keeps the tail") << "10.0.0.1" << field(8, "10.0.0.1255.255") << "10.0.0.1";
    QTest::newRow("empty") << "" << field(0, "255.255.255.255") << "";
    const QString e = QStringLiteral("\u00E9");
    QTest::newRow("two-byte characters kept whole")
        << e.repeated(9) << field(14, e.repeated(7).toUtf8() + "5") << e.repeated(7);
    const QString smile = QStringLiteral("\U0001F642");
    // Four four-byte characters are 16 bytes: 3 whole ones take 12, and the old "255" stays after
    // them.
    QTest::newRow("surrogate pairs kept whole")
        << smile.repeated(4) << field(12, smile.repeated(3).toUtf8() + "255") << smile.repeated(3);
}

void TestLogFile::ShortStrings()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    QFETCH(QString, stored);

    TAccessLog record;
    record.SetLocalIP(QStringLiteral("255.255.255.255"));
    // Writing the full text first fills every byte, so the check can see which bytes a shorter
    // text leaves in place.
    record.SetRemoteIP(QStringLiteral("255.255.255.255"));
    record.SetLocalIP(text);
    record.SetRemoteIP(text);
    QCOMPARE(record.LocalIP(), stored);
    QCOMPARE(record.RemoteIP(), stored);
    QCOMPARE(Bytes(record).mid(48, 16), field);
    QCOMPARE(Bytes(record).mid(64, 16), field);
}

void TestLogFile::DamagedLengthReadsFifteen()
{
    QByteArray damaged = Layout;
    // A length byte of 200 is beyond the 15 bytes the field holds; reading stops at 15.
    damaged[48] = char(200);
    damaged.replace(49, 15, "abcdefghijklmno");
    WriteFile(LogPath(), damaged);
    RecordList list(Folder());
    list.LoadLog();
    QCOMPARE(list.RecordAt(0)->LocalIP(), QStringLiteral("abcdefghijklmno"));
}

void TestLogFile::FileErrors_data()
{
    QTest::addColumn<Operation>("operation");

    QTest::newRow("load") << Operation::LoadLog;
    QTest::newRow("append") << Operation::AppendRecord;
    QTest::newRow("rewrite") << Operation::RewriteLog;
    QTest::newRow("delete a record") << Operation::DeleteRecord;
}

void TestLogFile::FileErrors()
{
    QFETCH(Operation, operation);

    // A regular file where the data folder should be stops every write even for a privileged
    // user; a folder in the log file's place stops the load.
    const QString blocker = Dir->filePath(QStringLiteral("blocker"));
    WriteFile(blocker, "");
    // The list's folder sits under a regular file, so no file can be made there. For the load, the
    // usual folder is used, with a folder where the log file should be.
    RecordList list(operation == Operation::LoadLog ? Folder() : blocker + u'/');
    if (operation == Operation::LoadLog)
        QVERIFY(QDir().mkdir(LogPath()));
    const int record = list.CreateRecord();

    try {
        switch (operation) {
        case Operation::LoadLog:
            list.LoadLog();
            break;
        case Operation::AppendRecord:
            list.AppendRecord(record);
            break;
        case Operation::RewriteLog:
            list.RewriteLog();
            break;
        case Operation::DeleteRecord:
            list.DeleteRecord(record);
            break;
        }
        QFAIL("no error raised");
    } catch (const LogFileError& error) {
        // Each error starts with the log's path in native form and a colon.
        QVERIFY2(QString::fromStdString(error.what()).startsWith(QDir::toNativeSeparators(list.FilePath()) + u':'),
                 error.what());
    }
}

void TestLogFile::FinishReportsItsFailure()
{
    RecordList list(Folder());
    const int record = list.CreateRecord();
    list.StartRecord(record, 45000.5);
    QVERIFY(QFile::remove(LogPath()));
    QVERIFY(QDir().mkdir(LogPath())); // the file cannot be opened any more
    QString error;
    // FinishRecord reports the failure through its return value and error text, rather than an
    // exception.
    QVERIFY(!list.FinishRecord(record, 45000.6, &error));
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(LogPath()) + u':'), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "TestLogFile.moc"
