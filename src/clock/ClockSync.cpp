// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClockSync.h"

namespace {

// Press sets SyncDelay to 1, and each Step raises it, so the reads start on the fourth Step after
// the press, when it reaches 5.
constexpr int WaitSteps = 4;
// SuccessDelay is 2 after the second read, so ResultStep runs on the second Step after it, when
// the count reaches 4.
constexpr int ResultSteps = 3;

// What an answer of 0 shows: day 0 of the date-time values, at midnight.
QDateTime ZeroTime(const QTimeZone& zone)
{
    // 30 December 1899 is day zero of the date-time values.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), zone);
}

} // namespace

ClockSync::ClockSync(Server server, ClockSetter setter, const QDateTime& now, QObject* parent)
    : QObject(parent), SystemTimeShown(now), Host(std::move(server)), SetClock(std::move(setter)),
      Client(new TimeProtocolClient(this))
{
}

void ClockSync::Press()
{
    // A press during a running exchange does nothing; the button comes back on in Fail or
    // ResultStep.
    if (!ButtonOn)
        return;
    WaitShown = true;
    ButtonOn = false;
    // A nonzero SyncDelay starts the countdown in Step, and SyncClock's step sets it back to 0.
    SyncDelay = 1;
    SuccessDelay = 1;
    InternetTimeValid = false;
    ShownOutcome = Outcome::None;
    emit Changed();
}

void ClockSync::Step()
{
    SystemTimeShown = SystemTimeShown.addSecs(1);
    if (SyncDelay > 0 && ++SyncDelay > WaitSteps) {
        SyncDelay = 0;
        SyncClock();
    }
    // The internet time runs and the result countdown counts only after the second read has
    // succeeded.
    if (InternetTimeValid) {
        InternetTimeShown = InternetTimeShown.addSecs(1);
        if (++SuccessDelay > ResultSteps) {
            SuccessDelay = 0;
            ResultStep();
        }
    }
    emit Changed();
}

void ClockSync::SyncClock()
{
    ClockSet = false;
    Reason.clear();
    // The reads run while the window goes on; each finishes with a connection closed.
    Client->disconnect(this);
    connect(Client, &TimeProtocolClient::Finished, this, &ClockSync::FirstReadDone);
    Client->Read(Host.Host, Host.Port, Host.ReadTimeoutMs);
}

void ClockSync::FirstReadDone(const TimeReading& reading)
{
    // Disconnected first, so that FirstReadDone does not also receive the second read.
    Client->disconnect(this);
    if (!reading.Ok) {
        Fail(reading.Error);
        return;
    }
    const QDateTime time = ServerTime(reading.Seconds, reading.ReadMs, Host.Zone);
    // An answer of 0 leaves the clock unset with a reason, yet the second read still runs.
    if (!time.isValid()) {
        Reason = QStringLiteral("the time server answered 0, which is no time.");
    } else {
        QString why;
        ClockSet = SetClock(time, &why);
        if (!ClockSet)
            Reason = why.isEmpty() ? QStringLiteral("the system did not say why.") : why;
    }
    connect(Client, &TimeProtocolClient::Finished, this, &ClockSync::SecondReadDone);
    Client->Read(Host.Host, Host.Port, Host.ReadTimeoutMs);
}

void ClockSync::SecondReadDone(const TimeReading& reading)
{
    Client->disconnect(this);
    if (!reading.Ok) {
        Fail(reading.Error);
        return;
    }
    const QDateTime time = ServerTime(reading.Seconds, reading.ReadMs, Host.Zone);
    // An answer of 0 on the second read is shown as day zero.
    InternetTimeShown = time.isValid() ? time : ZeroTime(Host.Zone);
    WaitShown = false;
    InternetTimeValid = true;
    // The count the exchange's own timer step makes: the result comes two steps later.
    ++SuccessDelay;
    emit Changed();
}

void ClockSync::Fail(const QString& message)
{
    // On failure no result is shown and the result countdown never starts; the button is turned on
    // again for another try.
    emit ExchangeFailed(message);
    WaitShown = false;
    ButtonOn = true;
    emit Changed();
}

void ClockSync::ResultStep()
{
    // Only a set clock moves the shown system time to the shown internet time.
    if (ClockSet)
        SystemTimeShown = InternetTimeShown;
    ShownOutcome = ClockSet ? Outcome::Synchronised : Outcome::NotSet;
    ButtonOn = true;
}
