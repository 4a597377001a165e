// SPDX-License-Identifier: GPL-3.0-or-later
#include "FreedesktopNotifier.h"

#include "Globals.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

#include <utility>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
// A service the bus starts on demand takes a moment to answer; one that takes longer than this
// is taken for absent.
constexpr int AnswerTimeoutMs = 10000;
// The service's own choice of how long the message stays.
constexpr int ServiceChoosesTimeout = -1;

} // namespace

FreedesktopNotifier::FreedesktopNotifier(std::function<QDBusConnection()> bus, QObject* parent)
    : DesktopNotifier(parent), Bus(std::move(bus))
{
}

void FreedesktopNotifier::Notify(const QString& title, const QString& text)
{
    const QDBusConnection bus = Bus();
    if (!bus.isConnected()) {
        emit Unanswered(title, text);
        return;
    }
    // The icon by its name in the icon theme; the desktop entry lets the service group the
    // program's messages and find the icon too.
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    call << ProgramName << uint(0) << DesktopId << title << text << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), DesktopId}} << ServiceChoosesTimeout;
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(call, AnswerTimeoutMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, title, text](QDBusPendingCallWatcher* watcher) {
        if (watcher->isError())
            emit Unanswered(title, text);
        watcher->deleteLater();
    });
}
