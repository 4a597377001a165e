// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

// Every preference of the program, one field per key of "Tallybird.ini" (section "Program").
// Colours hold the value 0x00BBGGRR. Fields are named as their keys.
struct SettingsRecord {
    QString Exists;
    int Top = 0;
    int Left = 0;
    int Width = 0;
    int Height = 0;
    int Transparancy = 0;
    int StartWithWin = 0;
    int ShowStartLogMessage = 0;
    int Minimised = 0;
    int OnTop = 0;
    int HideToolbar = 0;
    int HideGraph = 0;
    int ColorTx = 0;
    int ColorRx = 0;
    int ColorBoth = 0;
    int ColorBack = 0;
    int ColorGrid = 0;
    int ShowAvg = 0;
    int ShowRecorder = 0;
    int ShowGrid = 0;
    int ShowMenu = 0;
    int GraphType = 0;
    int Units = 0;
    int MonitorAll = 0;
    QString MonitorAdapter;
    int AutoScale = 0;
    int ManualScale = 0;
    int BandBytesUserSet = 0;
    int AutoDetectSpeed = 0;
    int ModemBPS = 0;
    int ConnectLogging = 0;
    int ViewGraph = 0;
    int ViewText = 0;
    int HideCaption = 0;
    int HideAxis = 0;
    int HideStatus = 0;
    QString SndNotify;
    QString Summary;
    int NotifySecs = 0;
    QString NotifyDirection;
    int NotificationBytes = 0;
    int BytesTransferred = 0;
    int EnableBeeper = 0;
    int EnableNotify = 0;
    int EnableAD = 0;
    int EnableAC = 0;
    QString SndAfterConnect;
    QString SndAfterDisconnect;
    QString SndBeeper;
    QString NotifyMessage;
    QString ActionSound;
    int ActionPlaySound = 0;
    int ActionMessage = 0;
    int ActionTerminate = 0;
    int LaunchBrowser = 0;
    int AfterConnectRun = 0;
    int AfterDisconnectRun = 0;
    QString RunAfterConnect;
    QString RunAfterDisconnect;
    int EnableEmail = 0;
    int EmailMins = 0;
    int EmailPlay = 0;
    QString EmailSound;
    int EnableEmailList = 0;
    int PopPort = 0;
    QString PopServer;
    QString PopPassword;
    QString PopUsername;
    int EnablePing = 0;
    int PingMins = 0;
    QString PingHost;
    QString PingHostTest;
    int CheckNewer = 0;
    int CheckPromo = 0;
    int CheckSS = 0;
    QString RAS;
    QString VornelURL;
    QString Version;
    int ChkUpdate = 0;
    QDate NextChkUpdate;
    int iBarWidth = 0;
    int i3dBar = 0;
    int iSpacing = 0;
    int iColorRxHigh = 0;
    int iColorRxLow = 0;
    int iColorTxHigh = 0;
    int iColorTxLow = 0;
    int iColorBothHigh = 0;
    int iColorBothLow = 0;
    QString sFontName;
    int iFontSize = 0;
    int iFontColor = 0;
    int iTrafficEnable = 0;
    int iTrafficNumber = 0;
    QString sTrafficUnits;
    QString sTrafficDirection;
    QString sTrafficPeriod;
    int iDurationEnable = 0;
    int iDurationHours = 0;
    QString sDurationPeriod;
    int iSmallLeft = 0;
    int iSmallTop = 0;
    int iSmallWidth = 0;
    int iSmallHeight = 0;
    int iSmallShow = 0;
    // The program's own keys, after the others. The service's base address ("" switches the
    // service channel off), the online probe's page ("" means the service's root) and the key
    // of the geo lookup page, the support mail address ("" means its default), and the Time
    // protocol server of "Set Clock".
    QString ServiceURL;
    QString ProbeURL;
    QString GeoKey;
    QString SupportMail;
    QString TimeServer;
    int TimePort = 0;
    // The day of the month on which the monthly quota's period begins (1 to 31; a day past a
    // month's end is that month's last day); whether the quota's notifications are sent (off
    // only at 0); and the first day of the period whose 80 % notification was sent, null before
    // any was.
    int QuotaStartDay = 0;
    int QuotaNotify = 0;
    QDate QuotaNotified;

    // Not stored: derived from iColorRxHigh and iColorTxHigh at start-up.
    int RxColorIndex = 1;
    int TxColorIndex = 1;

    bool operator==(const SettingsRecord&) const = default;
};

// The settings file and the autostart entry, both in folders the caller names (the
// Environment's data and autostart folders), so tests run in temporary folders.
class SettingsStore {
public:
    SettingsStore(QString dataFolder, QString autostartFolder, QString executablePath);

    QString FilePath() const;

    // True when the file was read; false when its "Exists" marker is empty or absent.
    bool LoadSettings(SettingsRecord& settings) const;
    static void ApplyDefaultSettings(SettingsRecord& settings, const QDate& today);
    // Writes every key, then updates the autostart entry, each file whole or not at all. False
    // when either fails, with a line per failed file (its path and the system's reason) in error.
    bool SaveSettings(const SettingsRecord& settings, QString* error = nullptr) const;
    // Creates "Tallybird.desktop" in the autostart folder when StartWithWin is 1, else removes it.
    bool UpdateStartupShortcut(const SettingsRecord& settings, QString* error = nullptr) const;

    // Reads an integer as the settings file stores it: blanks, one sign, decimal or hexadecimal
    // ("$", "x", "0x"); false when it is no valid 32-bit integer.
    static bool ParseInteger(const QString& text, int& value);

    static inline const QString FileName = QStringLiteral("Tallybird.ini");
    static inline const QString Section = QStringLiteral("Program");
    static inline const QString AutostartFileName = QStringLiteral("Tallybird.desktop");
    static inline const QString AllConnections = QStringLiteral("All Connections (Adapters)");
    static inline const QString ProductWebAddress = QStringLiteral("https://www.tallybird.net/");
    static inline const QString ProductHostName = QStringLiteral("www.tallybird.net");
    static inline const QString DefaultGeoKey = QStringLiteral("q7md3z");
    static inline const QString DefaultSupportMail = QStringLiteral("support@tallybird.net");
    static inline const QString DefaultTimeServer = QStringLiteral("time.nist.gov");
    static constexpr int DefaultTimePort = 37;

    // GeoKey, or its default when it is empty.
    static QString GeoLookupKey(const SettingsRecord& settings);
    // SupportMail, or its default when it is empty.
    static QString SupportAddress(const SettingsRecord& settings);
    // TimeServer when it is a host name or an address, else the default; TimePort when it is a
    // port number, else 37.
    static QString TimeServerHost(const SettingsRecord& settings);
    static quint16 TimeServerPort(const SettingsRecord& settings);

private:
    QString DataFolder;
    QString AutostartFolder;
    QString ExecutablePath;
};
