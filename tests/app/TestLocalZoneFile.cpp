// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalZoneFileLinux.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// A version 1 zone file with one fixed offset and no transitions.
QByteArray FixedZone(int offsetSeconds, const QByteArray& abbreviation)
{
    // The tzfile format stores every count and offset as a 4-byte signed big-endian integer, so
    // each number goes through this lambda.
    auto bigEndian = [](qint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    // The 4-byte magic, then a zero version byte, which marks version 1, and 15 reserved bytes.
    // Together they make the fixed header before the six counts.
    QByteArray zone = "TZif" + QByteArray(16, '\0');
    // Counts: UT indicators, standard indicators, leap seconds, transitions, types, characters.
    for (const qint32 count : {0, 0, 0, 0, 1, qint32(abbreviation.size() + 1)})
        zone += bigEndian(count);
    // The single local time type record: a 4-byte UTC offset (for Nine, 32400 seconds), one byte
    // that marks standard time, and one byte that indexes the abbreviation at the start of the
    // character block.
    zone += bigEndian(offsetSeconds) + QByteArray(1, '\0') + QByteArray(1, '\0');
    // The abbreviation ends with a NUL, so its length matches the character count written above:
    // "NIN" takes 4 bytes.
    zone += abbreviation + '\0';
    return zone;
}

// This is the C library's current offset from UTC in seconds, so it reflects whatever TZ and the
// zone file it names say right now.
int LocalOffset()
{
    return QDateTime::currentDateTime().offsetFromUtc();
}

enum class Change { RenamedOver, LinkReplaced, WrittenOver, Created };

// Fixed offsets in seconds: 32400 east and -10800 west of UTC.
constexpr int Nine = 9 * 3600;
constexpr int MinusThree = -3 * 3600;

} // namespace

class TestLocalZoneFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void NamedOnlyWhenTzIsUnset();
    void NewZoneFollowed_data();
    void NewZoneFollowed();
};

void TestLocalZoneFile::init()
{
    // TZ is cleared before each test, because NameInEnvironment only sets it when it is unset.
    qunsetenv("TZ");
}

void TestLocalZoneFile::cleanup()
{
    // tzset after unsetting TZ makes the C library drop the test's zone, so the next test starts
    // from the system's own.
    qunsetenv("TZ");
    tzset();
}

void TestLocalZoneFile::NamedOnlyWhenTzIsUnset()
{
    // With TZ unset, the path is stored with a leading colon, which is the POSIX form for naming a
    // zone file.
    QVERIFY(LocalZoneFile::NameInEnvironment("/somewhere/localtime"));
    QCOMPARE(qgetenv("TZ"), QByteArray(":/somewhere/localtime"));

    qputenv("TZ", "Europe/Paris");
    // A TZ that is already set wins: the call reports false and leaves the value untouched.
    QVERIFY(!LocalZoneFile::NameInEnvironment("/somewhere/localtime"));
    QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Paris"));
}

void TestLocalZoneFile::NewZoneFollowed_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("a copy renamed over it") << Change::RenamedOver;
    QTest::newRow("its link replaced, as timedatectl does") << Change::LinkReplaced;
    QTest::newRow("written over in place") << Change::WrittenOver;
    QTest::newRow("made where there was none") << Change::Created;
}

void TestLocalZoneFile::NewZoneFollowed()
{
    QFETCH(Change, change);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    const QString zoneFile = dir.filePath(QStringLiteral("localtime"));
    WriteFile(dir.filePath(QStringLiteral("nine")), FixedZone(Nine, "NIN"));
    WriteFile(dir.filePath(QStringLiteral("minus3")), FixedZone(MinusThree, "MTH"));
    // The starting zone is a symlink for the link case, a plain copy for the rename and in-place
    // cases, and nothing at all for the created case.
    if (change == Change::LinkReplaced)
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nine")), zoneFile));
    else if (change != Change::Created)
        QVERIFY(QFile::copy(dir.filePath(QStringLiteral("nine")), zoneFile));
    // glibc tells zone files apart by inode and by modification time in whole seconds: the zone
    // in place was written long before it is written over.
    if (change == Change::WrittenOver) {
        QFile old(zoneFile);
        // setFileTime needs an open file. Moving the time back an hour makes the later write
        // differ in whole seconds, even with the same inode.
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    // TZ must name the file before the follower exists, so that every offset read from here on
    // comes from this file.
    QVERIFY(LocalZoneFile::NameInEnvironment(QFile::encodeName(zoneFile)));
    LocalZoneFile follower(zoneFile);
    QSignalSpy reread(&follower, &LocalZoneFile::Reread);
    // With no file in place the test expects UTC, an offset of 0; otherwise it expects the
    // starting zone, nine hours east.
    QCOMPARE(LocalOffset(), change == Change::Created ? 0 : Nine);

    // A file beside it that changes is no new zone.
    WriteFile(dir.filePath(QStringLiteral("unrelated")), "x");

    // The staged file sits in the same folder, so rename replaces the zone file in one step on one
    // file system.
    const QString staged = dir.filePath(QStringLiteral("staged"));
    switch (change) {
    case Change::RenamedOver:
    case Change::Created:
        QVERIFY(QFile::copy(dir.filePath(QStringLiteral("minus3")), staged));
        // rename puts a new inode at the zone file's path, or makes the file appear in the created
        // case.
        QCOMPARE(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(zoneFile).constData()), 0);
        break;
    case Change::LinkReplaced:
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("minus3")), staged));
        // Renaming a symlink over the old one replaces the link itself and leaves its target,
        // "nine", as it was.
        QCOMPARE(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(zoneFile).constData()), 0);
        break;
    case Change::WrittenOver:
        // An in-place write keeps the inode; only the contents and the modification time change.
        WriteFile(zoneFile, FixedZone(MinusThree, "MTH"));
        break;
    }
    QVERIFY(reread.wait(5000));
    QCOMPARE(LocalOffset(), MinusThree);
    // The environment keeps the zone file's own name, which programs started from here inherit.
    QCOMPARE(qgetenv("TZ"), ':' + QFile::encodeName(zoneFile));
    // Exactly one Reread means the unrelated file written beside it set off none.
    QCOMPARE(reread.count(), 1);
}

QTEST_GUILESS_MAIN(TestLocalZoneFile)
#include "TestLocalZoneFile.moc"
