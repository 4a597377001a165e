// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Environment.h"

#include <QDBusConnection>

#include <functional>

// Desktop notifications through org.freedesktop.Notifications. The bus is reached at the first
// message, not before: connecting to it costs a start-up milliseconds it need not pay.
class FreedesktopNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    // bus gives the connection: the session bus in the program, a private one in the tests.
    explicit FreedesktopNotifier(std::function<QDBusConnection()> bus, QObject* parent = nullptr);

    // Sent without waiting for the answer, which comes back through the event loop.
    void Notify(const QString& title, const QString& text) override;

private:
    std::function<QDBusConnection()> Bus;
};
