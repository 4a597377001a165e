// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFile.h"
#include "SingleInstance.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The first two tests work SingleInstance directly inside this process. The last two start the
// built program as child processes that share one temporary folder, and they check what those
// processes leave on disk.
class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void SecondStartActivatesTheFirst();
    void LockIsFreedWithItsHolder();
    void TerminatedProgramFinishesItsRecord();
    void SecondProgramExitsAndLeavesTheLog();
};

namespace {

// The program itself, run offscreen with its files in a temporary folder.
class Program {
public:
    // Pointing the data and config locations into the temporary folder keeps each run away from
    // the user's own files and from other tests. The offscreen platform lets the program start
    // without a display.
    explicit Program(const QTemporaryDir& folder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        Process.setProcessEnvironment(environment);
        Process.setProgram(QStringLiteral(TALLYBIRD_BINARY));
    }
    // A failed QVERIFY returns early from the test, so killing the child here means it never
    // outlives a failing check.
    ~Program()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished();
        }
    }
    // Public so that tests can start it, wait on it and read its exit status directly.
    QProcess Process;
};

// The path ends with a slash so callers can append a file name straight onto it.
QString DataFolder(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("data/Tallybird/"));
}

} // namespace

void TestSingleInstance::SecondStartActivatesTheFirst()
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    QVERIFY(first.TryLock());
    // The spy is attached before the second instance asks, so an activation delivered during the
    // wait below cannot be missed.
    QSignalSpy activated(&first, &SingleInstance::ActivationRequested);

    SingleInstance second(folder.path());
    QVERIFY(!second.TryLock());
    QVERIFY(second.ActivateRunning());
    // The request arrives through the event loop, so it can only be seen while wait runs that
    // loop, for up to five seconds.
    QVERIFY(activated.wait(5000));
    QCOMPARE(activated.size(), 1);
}

void TestSingleInstance::LockIsFreedWithItsHolder()
{
    QTemporaryDir folder;
    {
        SingleInstance first(folder.path());
        QVERIFY(first.TryLock());
    }
    SingleInstance next(folder.path());
    QVERIFY(next.TryLock());
    // A fresh temporary folder differs from the locked one, so ActivateRunning finds no listener
    // and returns false.
    SingleInstance other(QTemporaryDir().path());
    QVERIFY(!other.ActivateRunning()); // nobody listens for another folder
}

void TestSingleInstance::TerminatedProgramFinishesItsRecord()
{
    QTemporaryDir folder;
    Program program(folder);
    program.Process.start();
    QVERIFY(program.Process.waitForStarted());
    const QString log = DataFolder(folder) + RecordList::FileName;
    // A log exactly one record long shows that the program has opened its session. Terminating
    // before that point would leave no record to check.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(log).size() == TAccessLog::Size, 20000);

    program.Process.terminate(); // SIGTERM
    QVERIFY(program.Process.waitForFinished(20000));
    // NormalExit rather than CrashExit shows the program handled the signal and shut down by
    // itself.
    QCOMPARE(program.Process.exitStatus(), QProcess::NormalExit);

    RecordList records(DataFolder(folder));
    records.LoadLog();
    QCOMPARE(records.RecordCount(), 1);
    // One record whose end time is not before its start shows the session was closed on the way
    // out.
    QVERIFY(records.RecordAt(0)->EndTime() >= records.RecordAt(0)->StartTime());
    QVERIFY(QFile::exists(DataFolder(folder) + QStringLiteral("Quota.tbp")));
    QVERIFY(QFile::exists(DataFolder(folder) + QStringLiteral("Tallybird.ini")));
}

void TestSingleInstance::SecondProgramExitsAndLeavesTheLog()
{
    QTemporaryDir folder;
    Program first(folder);
    // There is no waitForStarted here; polling for the log's size already proves that the first
    // copy is running.
    first.Process.start();
    const QString log = DataFolder(folder) + RecordList::FileName;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(log).size() == TAccessLog::Size, 20000);

    // The same folder makes the second copy meet the lock held by the first.
    Program second(folder);
    second.Process.start();
    QVERIFY(second.Process.waitForFinished(20000));
    QCOMPARE(second.Process.exitCode(), 0);
    // An unchanged log size shows that the second copy added no session of its own. The first copy
    // still running shows that the second start did not stop it.
    QCOMPARE(QFileInfo(log).size(), TAccessLog::Size);
    QCOMPARE(first.Process.state(), QProcess::Running);

    // The first copy is ended explicitly so it can shut down normally, rather than being killed by
    // Program's destructor.
    first.Process.terminate();
    QVERIFY(first.Process.waitForFinished(20000));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
