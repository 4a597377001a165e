// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TimeProtocol.h"

#include <QDateTime>
#include <QObject>
#include <QTimeZone>

#include <functional>

// The steps of "Set Clock": the press, the one-second timer steps that wait four seconds, the
// two reads of the time server (the clock is set from the first, the second is shown), and
// the result two steps later. The window shows the state after each change.
class ClockSync : public QObject {
    Q_OBJECT
public:
    struct Server {
        QString Host;
        quint16 Port = 37;
        int ReadTimeoutMs = TimeProtocolClient::DefaultReadTimeoutMs;
        QTimeZone Zone = QTimeZone::systemTimeZone();
    };
    // Sets the system clock; false, and the reason, when it was not set.
    using ClockSetter = std::function<bool(const QDateTime&, QString*)>;

    enum class Outcome { None, Synchronised, NotSet };

    ClockSync(Server server, ClockSetter setter, const QDateTime& now, QObject* parent = nullptr);

    // "Update System Clock"; nothing while the button is disabled.
    void Press();
    // One step of the one-second timer.
    void Step();

    QDateTime SystemTimeShown;
    QDateTime InternetTimeShown;
    bool InternetTimeValid = false;
    int SyncDelay = 0;
    int SuccessDelay = 0;

    bool Waiting() const { return WaitShown; }
    bool ButtonEnabled() const { return ButtonOn; }
    // What the result line says, once the result step has run.
    Outcome Shown() const { return ShownOutcome; }
    QString NotSetReason() const { return Reason; }

signals:
    void Changed();
    // An exchange failed: the client's message for the error box. Changed follows once the
    // window is usable again.
    void ExchangeFailed(const QString& message);

private:
    void SyncClock();
    void FirstReadDone(const TimeReading& reading);
    void SecondReadDone(const TimeReading& reading);
    void Fail(const QString& message);
    void ResultStep();

    Server Host;
    ClockSetter SetClock;
    TimeProtocolClient* Client;
    bool WaitShown = false;
    bool ButtonOn = true;
    bool ClockSet = false;
    Outcome ShownOutcome = Outcome::None;
    QString Reason;
};
