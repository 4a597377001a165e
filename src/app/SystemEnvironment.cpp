// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemEnvironment.h"

#include "DialogSkin.h"

#include "Globals.h"
#include "IPHelper.h"
#include "Reachability.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QSystemTrayIcon>

SystemNotificationArea::SystemNotificationArea(QObject* parent)
    : NotificationArea(parent), Icon(new QSystemTrayIcon(this))
{
    connect(Icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit Activated();
    });
}

SystemNotificationArea::~SystemNotificationArea() = default;

bool SystemNotificationArea::IsAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemNotificationArea::SetIcon(const QIcon& icon)
{
    if (icon.cacheKey() != Icon->icon().cacheKey())
        Icon->setIcon(icon);
}

void SystemNotificationArea::SetToolTip(const QString& text)
{
    // Each change travels to the desktop's tray host; an unchanged hint costs nothing.
    if (text == ToolTip)
        return;
    ToolTip = text;
    Icon->setToolTip(text);
}

void SystemNotificationArea::SetVisible(bool visible)
{
    Icon->setVisible(visible);
}

bool SystemNotificationArea::IsVisible() const
{
    return Icon->isVisible();
}

void SystemNotificationArea::SetContextMenu(QMenu* menu)
{
    Icon->setContextMenu(menu);
}

SystemEnvironment::SystemEnvironment()
    : Table(CreateSystemInterfaceTable()), TrayArea(std::make_unique<SystemNotificationArea>())
{
}

SystemEnvironment::~SystemEnvironment() = default;

QDateTime SystemEnvironment::Now() const
{
    return QDateTime::currentDateTime();
}

InterfaceTable& SystemEnvironment::Interfaces()
{
    return *Table;
}

QString SystemDataFolder()
{
    // Honours XDG_DATA_HOME; an undeterminable folder leaves the relative "Tallybird/".
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QStringLiteral("Tallybird/") : base + QStringLiteral("/Tallybird/");
}

QString SystemEnvironment::DataFolder() const
{
    return SystemDataFolder();
}

QString SystemEnvironment::AutostartFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString SystemEnvironment::ExecutablePath() const
{
    return QCoreApplication::applicationFilePath();
}

bool SystemEnvironment::AskYesNo(QWidget* parent, const QString& text)
{
    return SkinnedMessageBox(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void SystemEnvironment::ShowMessage(QWidget* parent, const QString& text)
{
    SkinnedMessageBox(parent, QMessageBox::Information, text);
}

QString SystemEnvironment::AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                           const QString& defaultSuffix)
{
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void SystemEnvironment::OpenUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

NotificationArea& SystemEnvironment::Tray()
{
    return *TrayArea;
}

bool SystemEnvironment::IsOnline()
{
    return IsReachable();
}
