// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeLimit.h"
#include "LogFile.h"
#include "SingleInstance.h"
#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

// Registers the enum with Qt's meta-type system so the QTest data columns below can carry
// SingleInstance::Outcome values and QFETCH can read them back.
Q_DECLARE_METATYPE(SingleInstance::Outcome)

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    // These tests drive SingleInstance inside the test process and check its lock file, its local
    // socket and the activation signal it emits.
    void SecondStartActivatesTheFirst();
    void LockIsFreedWithItsHolder();
    // Each _data slot fills a QTest table, and QtTest runs the slot of the same name once for each
    // of its rows.
    void LeftOverLocks_data();
    void LeftOverLocks();
    void LockProblems_data();
    void LockProblems();

    // From here on each test starts the built program as a child process and judges it only by its
    // files, its standard error and its exit status.
    void TerminatedProgramFinishesItsRecord();
    void SignalDuringStartUpFinishesTheRecord();
    void SignalWhileStartUpMessageShows();
    void SignalWithUnwritableSettingsEndsWithStatusOne();
    void RefusesToStartWithoutItsLock_data();
    void RefusesToStartWithoutItsLock();
    void SecondProgramExitsAndLeavesTheLog();
};

namespace {

// The program itself, run offscreen with its files in a temporary folder.
class Program {
public:
    // Starts from the full system environment so PATH and the rest stay usable. The two XDG
    // folders are pointed into the temporary folder so the program's data and settings land there.
    // The offscreen platform lets it run without a display.
    explicit Program(const QTemporaryDir& folder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        Process.setProcessEnvironment(environment);
        Process.setProgram(QStringLiteral(TALLYBIRD_BINARY));
    }
    // A failing QVERIFY returns from the test early, so a program still running is killed here.
    // Without this it would outlive the test and keep using the temporary folder.
    ~Program()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished();
        }
    }
    QProcess Process;
};

// Trailing slash, so a file name such as RecordList::FileName can be appended by plain
// concatenation.
QString DataFolder(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("data/Tallybird/"));
}

// QDir::filePath adds the separator whether or not dataFolder ends with one, so this works for
// DataFolder's result and for a bare temporary path alike.
QString LockPath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("tallybird.lock"));
}

// Waits until the program has written its first session record.
bool SessionStarted(const QTemporaryDir& folder)
{
    const QString log = DataFolder(folder) + RecordList::FileName;
    // Polls the log's size every 5 ms until it equals TAccessLog::Size, giving up after 20
    // seconds.
    QDeadlineTimer deadline(20000);
    while (QFileInfo(log).size() != TAccessLog::Size && !deadline.hasExpired())
        QThread::msleep(5);
    // Checks the size again instead of trusting the loop's exit, so a timed-out wait returns
    // false.
    return QFileInfo(log).size() == TAccessLog::Size;
}

// Ends the program with SIGTERM; its status, or -1 when it did not end normally.
int Terminate(Program& program)
{
    // On Unix terminate() sends SIGTERM, which lets the program run its own exit path, unlike
    // kill().
    program.Process.terminate();
    // A time-out and a crash both give -1, so a QCOMPARE against 0 or 1 fails in either case.
    if (!program.Process.waitForFinished(20000) || program.Process.exitStatus() != QProcess::NormalExit)
        return -1;
    return program.Process.exitCode();
}

// The one record of the log, finished: its end time set.
void VerifyFinishedRecord(const QTemporaryDir& folder)
{
    // Reads the log back through RecordList itself rather than through the program. A zero end
    // time would mean the session was never closed.
    RecordList records(DataFolder(folder));
    records.LoadLog();
    QCOMPARE(records.RecordCount(), 1);
    QVERIFY(records.RecordAt(0)->EndTime() != 0);
    QVERIFY(records.RecordAt(0)->EndTime() >= records.RecordAt(0)->StartTime());
}

} // namespace

void TestSingleInstance::SecondStartActivatesTheFirst()
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    // A crashed holder's socket is in the way: the new holder takes its place.
    const QString socket = QDir::tempPath() + u'/' + first.ServerName();
    // A stale file sits at the path of the holder's socket before TryLock. Acquired shows that
    // TryLock replaces it instead of failing.
    WriteFile(socket, "left over");
    QCOMPARE(first.TryLock().Result, SingleInstance::Outcome::Acquired);
    QSignalSpy activated(&first, &SingleInstance::ActivationRequested);
    // Only this user may ask the holder anything.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    // Masks the group and other permission bits; an empty result means only the owner can reach
    // the socket.
    QCOMPARE(QFileInfo(socket).permissions() & others, QFile::Permissions());

    SingleInstance second(folder.path());
    // Running, because first still holds the lock on the same folder.
    QCOMPARE(second.TryLock().Result, SingleInstance::Outcome::Running);
    // ActivateRunning reports that the message was sent. The signal reaches first through the
    // event loop, so the spy waits up to 5 seconds for it.
    QVERIFY(second.ActivateRunning());
    QVERIFY(activated.wait(5000));
    QCOMPARE(activated.size(), 1);
}

void TestSingleInstance::LockIsFreedWithItsHolder()
{
    QTemporaryDir folder;
    // Declared outside the block so that it can still be checked after first's destructor has run.
    QString socket;
    {
        SingleInstance first(folder.path());
        QCOMPARE(first.TryLock().Result, SingleInstance::Outcome::Acquired);
        socket = QDir::tempPath() + u'/' + first.ServerName();
        QVERIFY(QFileInfo::exists(socket));
    }
    // Destroying the holder removes its socket, and next gets Acquired, so the lock was freed as
    // well.
    QVERIFY(!QFileInfo::exists(socket));
    SingleInstance next(folder.path());
    QCOMPARE(next.TryLock().Result, SingleInstance::Outcome::Acquired);
    SingleInstance other(QTemporaryDir().path());
    QVERIFY(!other.ActivateRunning()); // nobody listens for another folder
}

void TestSingleInstance::LeftOverLocks_data()
{
    // The contents are written as the lock file before TryLock. In the rows below they are lines
    // holding a process number, a program name and a host name.
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<SingleInstance::Outcome>("outcome");

    // No process has this number: it lies beyond the kernel's largest.
    const QByteArray gone = "2147483646\n";
    // This machine's host name, so rows that end with it are judged by their process number.
    const QByteArray here = QSysInfo::machineHostName().toUtf8() + '\n';
    // The test's own process number is alive by definition, so a lock naming it looks held by a
    // running instance.
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                            QCoreApplication::applicationName().toUtf8() + '\n';
    // Empty or unreadable contents count as a left-over lock, and the lock is simply taken.
    QTest::newRow("empty") << QByteArray() << SingleInstance::Outcome::Acquired;
    QTest::newRow("random bytes") << QByteArray::fromHex("8f00e1c3ff7a10") << SingleInstance::Outcome::Acquired;
    QTest::newRow("pid not a number") << "tallybird\ntallybird\n" + here << SingleInstance::Outcome::Acquired;
    QTest::newRow("this computer, process gone") << gone + "tallybird\n" + here << SingleInstance::Outcome::Acquired;
    QTest::newRow("this computer, process alive") << self + here << SingleInstance::Outcome::Running;
    // A process number cannot be checked on another host, so even a gone number gives
    // HeldElsewhere.
    QTest::newRow("another computer") << gone + "tallybird\nfaraway\n" << SingleInstance::Outcome::HeldElsewhere;
}

void TestSingleInstance::LeftOverLocks()
{
    QFETCH(QByteArray, contents);
    QFETCH(SingleInstance::Outcome, outcome);

    QTemporaryDir folder;
    // The lock file is written before the SingleInstance exists, as a crashed or foreign holder
    // would leave it.
    WriteFile(LockPath(folder.path()), contents);
    SingleInstance instance(folder.path());
    const SingleInstance::LockResult lock = instance.TryLock();
    QCOMPARE(lock.Result, outcome);
    if (outcome == SingleInstance::Outcome::HeldElsewhere) {
        // The host comes from the third line of the lock, so the caller can name it.
        QCOMPARE(lock.Host, QStringLiteral("faraway"));
        // Only when the user says its Tallybird is gone.
        QCOMPARE(instance.TakeOver().Result, SingleInstance::Outcome::Acquired);
    }
}

void TestSingleInstance::LockProblems_data()
{
    QTest::addColumn<QString>("fixture");
    // The reason is the system's error text that TryLock appends after the lock path in its
    // Problem.
    QTest::addColumn<QString>("reason");

    QTest::newRow("lock path is a folder") << "folder"
                                           << "Is a directory";
    QTest::newRow("data folder is a file") << "file"
                                           << "Not a directory";
    // A full disk is imitated by a file size limit of 0, under which a write fails with the
    // system's "File too large".
    QTest::newRow("disk full") << "full"
                               << "File too large";
}

void TestSingleInstance::LockProblems()
{
    QFETCH(QString, fixture);
    QFETCH(QString, reason);

    QTemporaryDir root;
    QString folder = root.path();
    if (fixture == u"folder") {
        // A folder at the lock path, so the lock file cannot be opened.
        QVERIFY(QDir().mkdir(LockPath(folder)));
    } else if (fixture == u"file") {
        // The data folder path is an existing file, so nothing can be created inside it.
        folder = root.filePath(QStringLiteral("data"));
        WriteFile(folder, "not a folder");
    }
    SingleInstance instance(folder);
    SingleInstance::LockResult lock;
    {
        // std::optional holds the limit only for the "full" row. The block's end destroys it right
        // after TryLock, so the checks below run without it.
        std::optional<FileSizeLimit> full;
        if (fixture == u"full")
            full.emplace(0);
        lock = instance.TryLock();
    }
    QCOMPARE(lock.Result, SingleInstance::Outcome::Failed);
    // Problem has the form: native lock path, ": ", reason.
    QCOMPARE(lock.Problem, QDir::toNativeSeparators(LockPath(folder)) + QStringLiteral(": ") + reason);
    // A failed attempt leaves no lock file behind. In the "folder" row the path is a directory, so
    // isFile is false there too.
    QCOMPARE(QFileInfo(LockPath(folder)).isFile(), false);
}

void TestSingleInstance::TerminatedProgramFinishesItsRecord()
{
    QTemporaryDir folder;
    Program program(folder);
    program.Process.start();
    QVERIFY(program.Process.waitForStarted());
    // SIGTERM is sent only after the first record exists, so the test checks that an open session
    // gets finished.
    QVERIFY(SessionStarted(folder));

    // Status 0 through a normal exit means the signal was handled, not left to end the process.
    QCOMPARE(Terminate(program), 0);
    VerifyFinishedRecord(folder);
    // Besides the finished record, the quota file and the settings file both exist once the
    // program has ended.
    QVERIFY(QFile::exists(DataFolder(folder) + QStringLiteral("Quota.tbp")));
    QVERIFY(QFile::exists(DataFolder(folder) + QStringLiteral("Tallybird.ini")));
}

void TestSingleInstance::SignalDuringStartUpFinishesTheRecord()
{
    // The data folder appears early in start-up, before the window opens the session; a
    // SIGTERM then must wait for the exit path rather than end the program there.
    QTemporaryDir folder;
    Program program(folder);
    program.Process.start();
    QVERIFY(program.Process.waitForStarted());
    // Polls every 100 microseconds so that the signal arrives as soon as the folder exists, early
    // in start-up.
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(DataFolder(folder)) && !deadline.hasExpired())
        QThread::usleep(100);
    QCOMPARE(Terminate(program), 0);
    VerifyFinishedRecord(folder);
}

void TestSingleInstance::SignalWhileStartUpMessageShows()
{
    // An oversized log is moved aside and the user told in a box; SIGTERM must still end the
    // program through its exit path.
    QTemporaryDir folder;
    // The data folder is made in advance so the oversized log can be placed where the program will
    // look.
    QVERIFY(QDir().mkpath(DataFolder(folder)));
    {
        QFile huge(DataFolder(folder) + RecordList::FileName);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over RecordList::MaxFileSize makes the log count as oversized.
        QVERIFY(huge.resize(RecordList::MaxFileSize + 1));
    }
    Program program(folder);
    program.Process.start();
    QVERIFY(SessionStarted(folder));
    QCOMPARE(Terminate(program), 0);
    VerifyFinishedRecord(folder);
    // The oversized log was moved aside under a ".bad" suffix. VerifyFinishedRecord above saw one
    // record, so a new log was started in its place.
    QVERIFY(QFile::exists(DataFolder(folder) + RecordList::FileName + QStringLiteral(".bad")));
}

void TestSingleInstance::SignalWithUnwritableSettingsEndsWithStatusOne()
{
    QTemporaryDir folder;
    const QString settings = DataFolder(folder) + QStringLiteral("Tallybird.ini");
    // A folder at the settings path makes writing the settings fail when the program ends.
    QVERIFY(QDir().mkpath(settings)); // a folder where the settings file should be
    Program program(folder);
    program.Process.start();
    QVERIFY(SessionStarted(folder));
    // Status 1 reports the failed settings write, even though the signal itself was handled.
    QCOMPARE(Terminate(program), 1);
    const QString errors = QString::fromLocal8Bit(program.Process.readAllStandardError());
    // The error names the settings path followed by a colon. On failure the whole error output is
    // printed.
    QVERIFY2(errors.contains(QDir::toNativeSeparators(settings) + u':'), qPrintable(errors));
    // The session record and the quota file are still written despite the settings failure.
    VerifyFinishedRecord(folder);
    QVERIFY(QFile::exists(DataFolder(folder) + QStringLiteral("Quota.tbp")));
}

void TestSingleInstance::RefusesToStartWithoutItsLock_data()
{
    QTest::addColumn<QString>("fixture");
    // %1 is filled in with the native path of the data folder or of the lock file.
    QTest::addColumn<QString>("message");

    QTest::newRow("data home is a file") << "file"
                                         << "The data folder cannot be created: %1: Not a directory";
    QTest::newRow("lock path is a folder") << "folder"
                                           << "The lock cannot be taken: %1: Is a directory";
    // Nobody can answer the question on a platform without a screen.
    QTest::newRow("lock of another computer") << "elsewhere"
                                              << "Tallybird on the computer \"faraway\" holds %1; not started.";
}

void TestSingleInstance::RefusesToStartWithoutItsLock()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);

    QTemporaryDir folder;
    if (fixture == u"file") {
        WriteFile(folder.filePath(QStringLiteral("data")), "not a folder");
    } else if (fixture == u"folder") {
        QVERIFY(QDir().mkpath(LockPath(DataFolder(folder))));
    } else {
        QVERIFY(QDir().mkpath(DataFolder(folder)));
        WriteFile(LockPath(DataFolder(folder)), "2147483646\ntallybird\nfaraway\n");
    }
    Program program(folder);
    program.Process.start();
    // Without its lock the program must end by itself, so a plain wait is used instead of
    // Terminate.
    QVERIFY(program.Process.waitForFinished(20000));
    QCOMPARE(program.Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.Process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(program.Process.readAllStandardError());
    // In the "file" row the message names the data folder; in the other rows it names the lock
    // file.
    const QString path = fixture == u"file" ? DataFolder(folder) : LockPath(DataFolder(folder));
    // Every message starts with "tallybird: ".
    QVERIFY2(errors.contains(QStringLiteral("tallybird: ") + message.arg(QDir::toNativeSeparators(path))),
             qPrintable(errors));
}

void TestSingleInstance::SecondProgramExitsAndLeavesTheLog()
{
    QTemporaryDir folder;
    Program first(folder);
    first.Process.start();
    QVERIFY(first.Process.waitForStarted());
    QVERIFY(SessionStarted(folder));

    Program second(folder);
    second.Process.start();
    // The second program must end by itself with status 0 while the first still holds the lock.
    QVERIFY(second.Process.waitForFinished(20000));
    QCOMPARE(second.Process.exitCode(), 0);
    const QString log = DataFolder(folder) + RecordList::FileName;
    // The log still has the size of the first program's single record, so the second program wrote
    // no record of its own.
    QCOMPARE(QFileInfo(log).size(), TAccessLog::Size);
    QCOMPARE(first.Process.state(), QProcess::Running);

    QCOMPARE(Terminate(first), 0);
}

// Builds main around a QCoreApplication. The tests need it for applicationPid, applicationName and
// the event loop that QSignalSpy::wait runs.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
