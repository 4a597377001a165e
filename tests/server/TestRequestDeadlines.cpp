// SPDX-License-Identifier: GPL-3.0-or-later
#include "RequestDeadlines.h"

#include <QElapsedTimer>
#include <QTest>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr auto Timeout = std::chrono::milliseconds(200);

// Two connected sockets: the deadline watches the first, the test reads the second.
struct SocketPair {
    SocketPair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Ends); }
    ~SocketPair()
    {
        close(Ends[0]);
        close(Ends[1]);
    }
    int Watched() const { return Ends[0]; }

    // Whether the watched end was shut down within `waitMs`: the other end then reads its end.
    bool WaitShutDown(int waitMs) const
    {
        pollfd peer{Ends[1], POLLIN, 0};
        char byte = 0;
        return poll(&peer, 1, waitMs) > 0 && recv(Ends[1], &byte, 1, MSG_DONTWAIT) == 0;
    }

    int Ends[2] = {-1, -1};
};

} // namespace

class TestRequestDeadlines : public QObject {
    Q_OBJECT

private slots:
    void CutOnceTheTimeHasPassed();
    void RestartGivesTheTimeAgain();
    void ForgottenSocketsAreLeftAlone();
};

void TestRequestDeadlines::CutOnceTheTimeHasPassed()
{
    RequestDeadlines deadlines(Timeout);
    SocketPair first;
    SocketPair second;
    QElapsedTimer elapsed;
    elapsed.start();
    const RequestDeadlines::Handle firstHandle = deadlines.Watch(first.Watched());
    const RequestDeadlines::Handle secondHandle = deadlines.Watch(second.Watched());
    QVERIFY(!deadlines.WasCut(firstHandle));
    QVERIFY(first.WaitShutDown(5000));
    QVERIFY(elapsed.elapsed() >= 190);
    QVERIFY(second.WaitShutDown(5000));
    QVERIFY(deadlines.WasCut(firstHandle));
    QVERIFY(deadlines.WasCut(secondHandle));
    // A socket cut down stays so.
    deadlines.Restart(firstHandle);
    QVERIFY(deadlines.WasCut(firstHandle));
    deadlines.Forget(firstHandle);
    deadlines.Forget(secondHandle);
}

// A connection kept alive gets the whole time for its next request, counted from the restart:
// one watched with it at first is cut well before it.
void TestRequestDeadlines::RestartGivesTheTimeAgain()
{
    RequestDeadlines deadlines(Timeout);
    SocketPair restarted;
    SocketPair other;
    const RequestDeadlines::Handle handle = deadlines.Watch(restarted.Watched());
    const RequestDeadlines::Handle otherHandle = deadlines.Watch(other.Watched());
    QVERIFY(!restarted.WaitShutDown(100));
    QElapsedTimer elapsed;
    elapsed.start();
    deadlines.Restart(handle);
    QVERIFY(other.WaitShutDown(5000));
    QVERIFY(!deadlines.WasCut(handle));
    QVERIFY(restarted.WaitShutDown(5000));
    QVERIFY(elapsed.elapsed() >= 190);
    deadlines.Forget(handle);
    deadlines.Forget(otherHandle);
}

// A socket forgotten before its deadline is never shut down, since its descriptor may already
// belong to another connection.
void TestRequestDeadlines::ForgottenSocketsAreLeftAlone()
{
    RequestDeadlines deadlines(Timeout);
    SocketPair forgotten;
    SocketPair watched;
    deadlines.Forget(deadlines.Watch(forgotten.Watched()));
    const RequestDeadlines::Handle handle = deadlines.Watch(watched.Watched());
    QVERIFY(watched.WaitShutDown(5000));
    QVERIFY(!forgotten.WaitShutDown(0));
    deadlines.Forget(handle);
}

QTEST_GUILESS_MAIN(TestRequestDeadlines)
#include "TestRequestDeadlines.moc"
