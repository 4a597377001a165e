// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemEnvironment.h"

#include "ChannelWorker.h"
#include "ClockSetter.h"
#include "DialogSkin.h"
#include "FreedesktopNotifier.h"

#include "Globals.h"
#include "IPHelper.h"
#include "ModuleLoader.h"
#include "Reachability.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <chrono>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>
#endif

SystemNotificationArea::SystemNotificationArea(QObject* parent) : NotificationArea(parent)
{
}

SystemNotificationArea::~SystemNotificationArea() = default;

// Makes the tray icon on first use and hands it the picture, tool tip and menu that the setters
// stored until then, so calls made before it exists still take effect. Only a single click
// (Trigger) or a double click emits Activated; other reasons, such as a context-menu request, do
// not.
QSystemTrayIcon& SystemNotificationArea::MadeIcon()
{
    if (!Icon) {
        Icon = new QSystemTrayIcon(Picture, this);
        Icon->setToolTip(ToolTip);
        Icon->setContextMenu(Menu);
        connect(Icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                emit Activated();
        });
    }
    return *Icon;
}

bool SystemNotificationArea::IsAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemNotificationArea::SetIcon(const QIcon& icon)
{
    // Copies of a QIcon share its cache key, so setting the same icon again changes nothing and
    // sends nothing to the tray host.
    if (icon.cacheKey() == Picture.cacheKey())
        return;
    Picture = icon;
    if (Icon)
        Icon->setIcon(icon);
}

void SystemNotificationArea::SetToolTip(const QString& text)
{
    // Each change travels to the desktop's tray host; an unchanged hint costs nothing.
    if (text == ToolTip)
        return;
    // The text is kept even while no icon exists, so that MadeIcon gives the icon the latest hint
    // once it is made.
    ToolTip = text;
    if (Icon)
        Icon->setToolTip(text);
}

void SystemNotificationArea::SetVisible(bool visible)
{
    // Only showing makes the icon; hiding one that was never made does nothing and connects to
    // nothing.
    if (visible)
        MadeIcon().setVisible(true);
    else if (Icon)
        Icon->setVisible(false);
}

bool SystemNotificationArea::IsVisible() const
{
    // False until the icon has been made.
    return Icon && Icon->isVisible();
}

void SystemNotificationArea::SetContextMenu(QMenu* menu)
{
    // Menu is a QPointer, so a menu deleted before the icon is made reaches setContextMenu as null
    // rather than as a dangling pointer.
    Menu = menu;
    if (Icon)
        Icon->setContextMenu(menu);
}

void SystemNotificationArea::ShowMessage(const QString& title, const QString& text)
{
    // A message is dropped without a word while the icon is hidden or not yet made.
    if (Icon && Icon->isVisible())
        Icon->showMessage(title, text, QGuiApplication::windowIcon());
}

SystemEnvironment::SystemEnvironment()
    : Table(CreateSystemInterfaceTable()), TrayArea(std::make_unique<SystemNotificationArea>()),
      Notifications(std::make_unique<FreedesktopNotifier>([] { return QDBusConnection::sessionBus(); }))
{
}

SystemEnvironment::~SystemEnvironment() = default;

QDateTime SystemEnvironment::Now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemEnvironment::MonotonicMsecs() const
{
    // CLOCK_MONOTONIC on Linux, which a suspend stops.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

InterfaceTable& SystemEnvironment::Interfaces()
{
    return *Table;
}

QString SystemDataFolder()
{
    // Honours XDG_DATA_HOME; an undeterminable folder leaves the relative "Tallybird/".
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With a base of "/home/u/.local/share" the folder is "/home/u/.local/share/Tallybird/", its
    // separator at the end.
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

void SystemEnvironment::ShowError(QWidget* parent, const QString& text)
{
    SkinnedMessageBox(parent, QMessageBox::Warning, text);
}

QString SystemEnvironment::AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                           const QString& defaultSuffix)
{
    const std::unique_ptr<QFileDialog> dialog = SkinnedSaveDialog(parent, title, filter, defaultSuffix);
    // A cancelled dialog, or one that returns no file, gives an empty name.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

void SystemEnvironment::OpenUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

NotificationArea& SystemEnvironment::Tray()
{
    return *TrayArea;
}

DesktopNotifier& SystemEnvironment::Notifier()
{
    return *Notifications;
}

bool SystemEnvironment::IsOnline()
{
    return IsReachable();
}

QStringList SystemEnvironment::HostAddresses()
{
    // Resolves the machine's own host name to its IPv4 addresses; on platforms other than Unix the
    // list stays empty.
    QStringList addresses;
#ifdef Q_OS_UNIX
    char name[256] = {};
    // Passing one byte less than the buffer keeps its last byte zero, so a cut-off name is still
    // terminated.
    if (::gethostname(name, sizeof name - 1) != 0)
        return addresses;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver lists each address once per socket type; the duplicates
    // that remain are removed below.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A name that does not resolve gives an empty list.
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0)
        return addresses;
    for (const addrinfo* each = found; each; each = each->ai_next) {
        char text[INET_ADDRSTRLEN];
        const auto* address = reinterpret_cast<const sockaddr_in*>(each->ai_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            addresses << QString::fromLatin1(text);
    }
    ::freeaddrinfo(found);
    addresses.removeDuplicates();
#endif
    return addresses;
}

QString SystemEnvironment::DefaultRouteAddress()
{
#ifdef Q_OS_LINUX
    // The kernel's IPv4 routing table: the interface of the route to 0.0.0.0/0.
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly))
        return {};
    QByteArray interfaceName;
    for (const QByteArray& line : routes.readAll().split('\n')) {
        // Columns are Iface, Destination, Gateway, Flags, RefCnt, Use, Metric, Mask: a line whose
        // destination (field 1) and mask (field 7) are both "00000000" is the default route, and
        // the first such line wins. The header line never matches, since its field 1 reads
        // "Destination".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 7 && fields.at(1) == "00000000" && fields.at(7) == "00000000") {
            interfaceName = fields.at(0);
            break;
        }
    }
    if (interfaceName.isEmpty())
        return {};
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return {};
    QString result;
    // Takes the first IPv4 address of that interface; one with no IPv4 address gives an empty
    // string.
    for (const ifaddrs* each = interfaces; each; each = each->ifa_next) {
        if (!each->ifa_addr || each->ifa_addr->sa_family != AF_INET || interfaceName != each->ifa_name)
            continue;
        char text[INET_ADDRSTRLEN];
        if (::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(each->ifa_addr)->sin_addr, text, sizeof text)) {
            result = QString::fromLatin1(text);
            break;
        }
    }
    ::freeifaddrs(interfaces);
    return result;
#else
    return {};
#endif
}

std::unique_ptr<CommandPoster> SystemEnvironment::CommandWorker(const ChannelWorkerConfig& config, QString* error)
{
    // The channel module is loaded on the first call only; when loading fails, ChannelMaker stays
    // empty, so the next call tries again and hands its error to LoadChannelModule.
    if (!ChannelMaker)
        ChannelMaker = LoadChannelModule(ModuleFolders(), error);
    if (!ChannelMaker)
        return nullptr;
    return ChannelMaker(config);
}

bool SystemEnvironment::SetSystemClock(const QDateTime& time, QString* reason)
{
    // The global qualifier calls the free function of that name, not this member, which would call
    // itself.
    return ::SetSystemClock(time, reason);
}
