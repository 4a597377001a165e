// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class CommandPoster;
class InterfaceTable;
struct ChannelWorkerConfig;
class QMenu;
class QWidget;

// The notification-area icon. Where the desktop has none, IsAvailable is false and the main
// window minimises instead of hiding.
class NotificationArea : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool IsAvailable() const = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetToolTip(const QString& text) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetContextMenu(QMenu* menu) = 0;
    // A message balloon at the icon, with the program's icon, while the icon shows; nothing
    // while it is hidden.
    virtual void ShowMessage(const QString& title, const QString& text) = 0;

signals:
    // A click on the icon (not the context-menu button).
    void Activated();
};

// The desktop's notification service: a message goes out with the program's name and icon.
// One that no service takes (none runs, or it refuses or does not answer) comes back through
// Unanswered, at once or later, so the caller can show it another way.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void Notify(const QString& title, const QString& text) = 0;

signals:
    void Unanswered(const QString& title, const QString& text);
};

// Everything the program asks of the world outside it. main.cpp builds the real one; the
// tests build one of fakes, so they drive the clock, the interface table and the dialogs.
class Environment {
public:
    virtual ~Environment() = default;

    // The local wall-clock time. It can step: NTP, a date set by hand, a resume from suspend.
    virtual QDateTime Now() const = 0;
    // Milliseconds on a clock that never steps and stands still while the machine is suspended,
    // so differences of it are the time the program really ran.
    virtual qint64 MonotonicMsecs() const = 0;
    virtual InterfaceTable& Interfaces() = 0;
    // The folder of the program's data files, with a trailing separator.
    virtual QString DataFolder() const = 0;
    // The folder of the XDG autostart entries.
    virtual QString AutostartFolder() const = 0;
    virtual QString ExecutablePath() const = 0;

    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
    // A message with a single OK.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // The same for a failure, marked as one (the warning icon), so it is not taken for a success.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // A save dialog with one filter ("Excel .csv (*.csv)") that adds defaultSuffix to a name
    // typed without one and does not ask before an existing file is chosen. Empty when the
    // user cancels.
    virtual QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& defaultSuffix) = 0;
    virtual void OpenUrl(const QUrl& url) = 0;

    virtual NotificationArea& Tray() = 0;
    virtual DesktopNotifier& Notifier() = 0;
    virtual bool IsOnline() = 0;

    // The IPv4 addresses the host's own name resolves to, in the resolver's order; empty when
    // it cannot be resolved.
    virtual QStringList HostAddresses() = 0;
    // The IPv4 address of the interface that carries the default route; empty when none does.
    virtual QString DefaultRouteAddress() = 0;
    // The service channel's worker, running; none, and the reason, when it cannot be made.
    virtual std::unique_ptr<CommandPoster> CommandWorker(const ChannelWorkerConfig& config, QString* error) = 0;
    // Sets the system clock to `time`, asking the system for the right where it must; false,
    // and the reason for the user, when the clock was not set.
    virtual bool SetSystemClock(const QDateTime& time, QString* reason) = 0;
};
