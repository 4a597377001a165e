// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClockSetter.h"

#include <QDBusError>
#include <QDBusInterface>
#include <QDBusReply>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

const QString Service = QStringLiteral("org.freedesktop.timedate1");
const QString Path = QStringLiteral("/org/freedesktop/timedate1");
// polkit's answer may wait on the user.
constexpr int CallTimeoutMs = 120000;

// Names the bus errors that mean timedated cannot be reached at all; only these give
// ServiceAbsent, which is the one outcome that lets SetSystemClock fall back to clock_settime.
bool IsAbsent(const QString& error)
{
    return error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           error == QLatin1String("org.freedesktop.DBus.Error.Spawn.ServiceNotFound") ||
           error == QLatin1String("org.freedesktop.DBus.Error.Disconnected");
}

} // namespace

ClockSetOutcome SetClockThroughTimedated(const QDBusConnection& bus, const QDateTime& time)
{
    // Without a bus the outcome is ServiceAbsent, not Refused, so the direct clock_settime path is
    // still tried.
    if (!bus.isConnected())
        return {ClockSetOutcome::ServiceAbsent, QStringLiteral("there is no system bus")};
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("SetTime"));
    // SetTime takes microseconds since the Unix epoch, then relative (false: an absolute time) and
    // interactive (true); for example 1,700,000,000,000 ms becomes 1,700,000,000,000,000 µs.
    call << qlonglong(time.toMSecsSinceEpoch() * 1000) << false << true;
    call.setInteractiveAuthorizationAllowed(true);
    // BlockWithGui keeps the event loop running while polkit waits on the user, up to
    // CallTimeoutMs.
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, CallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {ClockSetOutcome::Set, {}};

    const QString name = reply.errorName();
    if (IsAbsent(name))
        return {ClockSetOutcome::ServiceAbsent, reply.errorMessage()};
    // This is a refusal, not an absence: the direct path is not tried while network time
    // synchronisation is on.
    if (name == QLatin1String("org.freedesktop.timedate1.AutomaticTimeSyncEnabled"))
        return {ClockSetOutcome::Refused,
                QStringLiteral("automatic network time synchronisation is on, and keeps the clock set.")};
    // Denials from D-Bus or polkit, and a missing interactive authorisation, all count as the user
    // not giving the right.
    if (name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
        name.startsWith(QLatin1String("org.freedesktop.PolicyKit1.Error.")) ||
        name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
        return {ClockSetOutcome::Refused, QStringLiteral("the right to change the system time was not given.")};
    // Any other error is a refusal, worded from the error message, or from the error name when the
    // message is empty.
    return {ClockSetOutcome::Refused, QStringLiteral("the time service refused: %1")
                                          .arg(reply.errorMessage().isEmpty() ? name : reply.errorMessage())};
}

ClockSetOutcome SetClockDirectly(const QDateTime& time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    timespec value{};
    // Splits the milliseconds into seconds and nanoseconds; 1234 ms gives 1 s and 234,000,000 ns.
    value.tv_sec = time_t(ms / 1000);
    value.tv_nsec = long(ms % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &value) == 0)
        return {ClockSetOutcome::Set, {}};
    // EPERM means the process lacks CAP_SYS_TIME; any other errno is reported through strerror.
    if (errno == EPERM)
        return {ClockSetOutcome::Refused,
                QStringLiteral("the time service is absent, and the program lacks the right to change the time "
                               "(CAP_SYS_TIME).")};
    return {ClockSetOutcome::Refused, QString::fromLocal8Bit(std::strerror(errno))};
}

bool SetSystemClock(const QDateTime& time, QString* reason)
{
    ClockSetOutcome outcome = SetClockThroughTimedated(QDBusConnection::systemBus(), time);
    // A refusal from timedated stands: clock_settime is tried only when the service is absent.
    if (outcome.Outcome == ClockSetOutcome::ServiceAbsent)
        outcome = SetClockDirectly(time);
    // The reason may be null, and on success it is set to an empty string.
    if (reason)
        *reason = outcome.Reason;
    return outcome.Outcome == ClockSetOutcome::Set;
}
