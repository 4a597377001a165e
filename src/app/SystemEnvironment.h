// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChannelWorker.h"
#include "Environment.h"

#include <QIcon>
#include <QMenu>
#include <QPointer>

#include <memory>

class QSystemTrayIcon;

// The notification area of the desktop, through QSystemTrayIcon. The icon is made when it is
// first shown: making it connects to the session bus, which takes milliseconds (a bus started on
// demand, tens), and a program that starts with its window has no icon to show until it is hidden.
class SystemNotificationArea : public NotificationArea {
    Q_OBJECT
public:
    explicit SystemNotificationArea(QObject* parent = nullptr);
    ~SystemNotificationArea() override;

    bool IsAvailable() const override;
    void SetIcon(const QIcon& icon) override;
    void SetToolTip(const QString& text) override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void SetContextMenu(QMenu* menu) override;
    void ShowMessage(const QString& title, const QString& text) override;

private:
    QSystemTrayIcon& MadeIcon();

    QSystemTrayIcon* Icon = nullptr;
    QIcon Picture;
    QString ToolTip;
    QPointer<QMenu> Menu;
};

// The folder of the user's files, ending with a separator: "Tallybird/" in the generic data
// location (XDG_DATA_HOME). Needs no application object, so the command line can use it.
QString SystemDataFolder();

// The machine the program runs on.
class SystemEnvironment : public Environment {
public:
    SystemEnvironment();
    ~SystemEnvironment() override;

    QDateTime Now() const override;
    qint64 MonotonicMsecs() const override;
    InterfaceTable& Interfaces() override;
    QString DataFolder() const override;
    QString AutostartFolder() const override;
    QString ExecutablePath() const override;
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void ShowMessage(QWidget* parent, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                            const QString& defaultSuffix) override;
    void OpenUrl(const QUrl& url) override;
    NotificationArea& Tray() override;
    DesktopNotifier& Notifier() override;
    bool IsOnline() override;
    QStringList HostAddresses() override;
    QString DefaultRouteAddress() override;
    std::unique_ptr<CommandPoster> CommandWorker(const ChannelWorkerConfig& config, QString* error) override;
    bool SetSystemClock(const QDateTime& time, QString* reason) override;

private:
    std::unique_ptr<InterfaceTable> Table;
    std::unique_ptr<SystemNotificationArea> TrayArea;
    std::unique_ptr<DesktopNotifier> Notifications;
    ChannelWorkerMaker ChannelMaker;
};
