// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settings.h"

#include "Globals.h"
#include "IniFile.h"
#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

namespace {

using R = SettingsRecord;
using Field = std::variant<int R::*, QString R::*, QDate R::*>;

// One key of the file. Integer keys use FirstRunNumber, text keys FirstRunText; date keys start
// as the current date.
struct Key {
    // The key's name in Section. Both LoadSettings and SaveSettings look it up by this text, so
    // renaming it here makes a file written earlier read the key as absent.
    QString Name;
    // Holds an int, QString or QDate member of SettingsRecord. That alternative picks the branch
    // of each std::visit below.
    Field Member;
    // Only ApplyDefaultSettings uses this. A load falls back to LoadDefault, which is 0 unless
    // set, so ModemBPS starts at 56000 on a first run but reads as 0 when it is absent from an
    // existing file.
    int FirstRunNumber = 0;
    // For Fixed keys this is also what SaveSettings writes and what LoadSettings returns, whatever
    // the file holds.
    QString FirstRunText = {};
    // What an integer key reads as when it is absent or unreadable.
    int LoadDefault = 0;
    // A text that is always its first-run text: written so whatever the field holds, and not
    // read, a load putting that text in the field.
    bool Fixed = false;
    // A date the program keeps for itself: written as YYYY-MM-DD whatever the locale, null at the
    // first run and when absent or unreadable.
    bool IsoDate = false;
};

// The keys in the order they are written.
const std::vector<Key>& Keys()
{
    // A function-local static, so the table is built once, on the first call, and shared by every
    // later load, save and default. C++ runs that initialisation once even if first calls overlap.
    static const std::vector<Key> keys = {
        {.Name = "Exists", .Member = &R::Exists, .FirstRunText = "YES", .Fixed = true},
        {.Name = "Top", .Member = &R::Top},
        {.Name = "Left", .Member = &R::Left},
        {.Name = "Width", .Member = &R::Width},
        {.Name = "Height", .Member = &R::Height},
        {.Name = "Transparancy", .Member = &R::Transparancy},
        {.Name = "StartWithWin", .Member = &R::StartWithWin, .FirstRunNumber = 1},
        {.Name = "ShowStartLogMessage", .Member = &R::ShowStartLogMessage, .FirstRunNumber = 1},
        {.Name = "Minimised", .Member = &R::Minimised},
        {.Name = "OnTop", .Member = &R::OnTop},
        {.Name = "HideToolbar", .Member = &R::HideToolbar},
        {.Name = "HideGraph", .Member = &R::HideGraph},
        {.Name = "ColorTx", .Member = &R::ColorTx, .FirstRunNumber = 65280},
        {.Name = "ColorRx", .Member = &R::ColorRx, .FirstRunNumber = 255},
        {.Name = "ColorBoth", .Member = &R::ColorBoth, .FirstRunNumber = 65535},
        {.Name = "ColorBack", .Member = &R::ColorBack},
        {.Name = "ColorGrid", .Member = &R::ColorGrid, .FirstRunNumber = 32768},
        {.Name = "ShowAvg", .Member = &R::ShowAvg},
        {.Name = "ShowRecorder", .Member = &R::ShowRecorder, .FirstRunNumber = 1},
        {.Name = "ShowGrid", .Member = &R::ShowGrid},
        {.Name = "ShowMenu", .Member = &R::ShowMenu, .FirstRunNumber = 1},
        {.Name = "GraphType", .Member = &R::GraphType, .FirstRunNumber = 1},
        {.Name = "Units", .Member = &R::Units},
        {.Name = "MonitorAll", .Member = &R::MonitorAll, .FirstRunNumber = 1},
        {.Name = "MonitorAdapter", .Member = &R::MonitorAdapter, .FirstRunText = SettingsStore::AllConnections},
        {.Name = "AutoScale", .Member = &R::AutoScale, .FirstRunNumber = 1},
        {.Name = "ManualScale", .Member = &R::ManualScale},
        {.Name = "BandBytesUserSet", .Member = &R::BandBytesUserSet, .FirstRunNumber = 7000},
        {.Name = "AutoDetectSpeed", .Member = &R::AutoDetectSpeed, .FirstRunNumber = 1},
        {.Name = "ModemBPS", .Member = &R::ModemBPS, .FirstRunNumber = 56000},
        {.Name = "ConnectLogging", .Member = &R::ConnectLogging, .FirstRunNumber = 1},
        {.Name = "ViewGraph", .Member = &R::ViewGraph, .FirstRunNumber = 1},
        {.Name = "ViewText", .Member = &R::ViewText, .FirstRunNumber = 1},
        {.Name = "HideCaption", .Member = &R::HideCaption},
        {.Name = "HideAxis", .Member = &R::HideAxis},
        {.Name = "HideStatus", .Member = &R::HideStatus},
        {.Name = "SndNotify", .Member = &R::SndNotify},
        {.Name = "Summary", .Member = &R::Summary},
        {.Name = "NotifySecs", .Member = &R::NotifySecs, .FirstRunNumber = 60},
        {.Name = "NotifyDirection", .Member = &R::NotifyDirection, .FirstRunText = "Received"},
        {.Name = "NotificationBytes", .Member = &R::NotificationBytes, .FirstRunNumber = 100},
        {.Name = "BytesTransferred", .Member = &R::BytesTransferred, .FirstRunNumber = 2000},
        {.Name = "EnableBeeper", .Member = &R::EnableBeeper},
        {.Name = "EnableNotify", .Member = &R::EnableNotify},
        {.Name = "EnableAD", .Member = &R::EnableAD},
        {.Name = "EnableAC", .Member = &R::EnableAC},
        {.Name = "SndAfterConnect", .Member = &R::SndAfterConnect},
        {.Name = "SndAfterDisconnect", .Member = &R::SndAfterDisconnect},
        {.Name = "SndBeeper", .Member = &R::SndBeeper},
        {.Name = "NotifyMessage", .Member = &R::NotifyMessage},
        {.Name = "ActionSound", .Member = &R::ActionSound},
        {.Name = "ActionPlaySound", .Member = &R::ActionPlaySound},
        {.Name = "ActionMessage", .Member = &R::ActionMessage},
        {.Name = "ActionTerminate", .Member = &R::ActionTerminate},
        {.Name = "LaunchBrowser", .Member = &R::LaunchBrowser},
        {.Name = "AfterConnectRun", .Member = &R::AfterConnectRun},
        {.Name = "AfterDisconnectRun", .Member = &R::AfterDisconnectRun},
        {.Name = "RunAfterConnect", .Member = &R::RunAfterConnect},
        {.Name = "RunAfterDisconnect", .Member = &R::RunAfterDisconnect},
        {.Name = "EnableEmail", .Member = &R::EnableEmail},
        {.Name = "EmailMins", .Member = &R::EmailMins, .FirstRunNumber = 5},
        {.Name = "EmailPlay", .Member = &R::EmailPlay},
        {.Name = "EmailSound", .Member = &R::EmailSound},
        {.Name = "EnableEmailList", .Member = &R::EnableEmailList},
        {.Name = "PopPort", .Member = &R::PopPort, .FirstRunNumber = 110},
        {.Name = "PopServer", .Member = &R::PopServer},
        {.Name = "PopPassword", .Member = &R::PopPassword},
        {.Name = "PopUsername", .Member = &R::PopUsername},
        {.Name = "EnablePing", .Member = &R::EnablePing},
        {.Name = "PingMins", .Member = &R::PingMins, .FirstRunNumber = 5},
        {.Name = "PingHost", .Member = &R::PingHost, .FirstRunText = SettingsStore::ProductHostName},
        {.Name = "PingHostTest", .Member = &R::PingHostTest, .FirstRunText = SettingsStore::ProductHostName},
        {.Name = "CheckNewer", .Member = &R::CheckNewer, .FirstRunNumber = 1},
        {.Name = "CheckPromo", .Member = &R::CheckPromo, .FirstRunNumber = 1},
        {.Name = "CheckSS", .Member = &R::CheckSS, .FirstRunNumber = 1},
        {.Name = "RAS", .Member = &R::RAS},
        {.Name = "Vornel URL",
         .Member = &R::VornelURL,
         .FirstRunText = SettingsStore::ProductWebAddress,
         .Fixed = true},
        {.Name = "Version", .Member = &R::Version, .FirstRunText = ProgramVersion, .Fixed = true},
        {.Name = "ChkUpdate", .Member = &R::ChkUpdate, .FirstRunNumber = 1},
        {.Name = "NextChkUpdate", .Member = &R::NextChkUpdate},
        {.Name = "iBarWidth", .Member = &R::iBarWidth, .FirstRunNumber = 3},
        {.Name = "i3dBar", .Member = &R::i3dBar, .FirstRunNumber = 1},
        {.Name = "iSpacing", .Member = &R::iSpacing, .FirstRunNumber = 1},
        {.Name = "iColorRxHigh", .Member = &R::iColorRxHigh, .FirstRunNumber = 255},
        {.Name = "iColorRxLow", .Member = &R::iColorRxLow, .FirstRunNumber = 128},
        {.Name = "iColorTxHigh", .Member = &R::iColorTxHigh, .FirstRunNumber = 65280},
        {.Name = "iColorTxLow", .Member = &R::iColorTxLow, .FirstRunNumber = 32768},
        {.Name = "iColorBothHigh", .Member = &R::iColorBothHigh, .FirstRunNumber = 11206655},
        {.Name = "iColorBothLow", .Member = &R::iColorBothLow, .FirstRunNumber = 54741},
        {.Name = "sFontName", .Member = &R::sFontName, .FirstRunText = "Tahoma"},
        {.Name = "iFontSize", .Member = &R::iFontSize, .FirstRunNumber = 8},
        {.Name = "iFontColor", .Member = &R::iFontColor},
        {.Name = "iTrafficEnable", .Member = &R::iTrafficEnable},
        {.Name = "iTrafficNumber", .Member = &R::iTrafficNumber},
        {.Name = "sTrafficUnits", .Member = &R::sTrafficUnits},
        {.Name = "sTrafficDirection", .Member = &R::sTrafficDirection, .FirstRunText = "Received (Downloaded)"},
        {.Name = "sTrafficPeriod", .Member = &R::sTrafficPeriod, .FirstRunText = "Session"},
        {.Name = "iDurationEnable", .Member = &R::iDurationEnable},
        {.Name = "iDurationHours", .Member = &R::iDurationHours, .FirstRunNumber = 1},
        {.Name = "sDurationPeriod", .Member = &R::sDurationPeriod, .FirstRunText = "Session"},
        {.Name = "iSmallLeft", .Member = &R::iSmallLeft},
        {.Name = "iSmallTop", .Member = &R::iSmallTop},
        {.Name = "iSmallWidth", .Member = &R::iSmallWidth, .FirstRunNumber = 240, .LoadDefault = 240},
        {.Name = "iSmallHeight", .Member = &R::iSmallHeight, .FirstRunNumber = 132, .LoadDefault = 132},
        {.Name = "iSmallShow", .Member = &R::iSmallShow},
        {.Name = "ServiceURL", .Member = &R::ServiceURL},
        {.Name = "ProbeURL", .Member = &R::ProbeURL},
        {.Name = "GeoKey", .Member = &R::GeoKey, .FirstRunText = "q7md3z"},
        {.Name = "SupportMail", .Member = &R::SupportMail, .FirstRunText = SettingsStore::DefaultSupportMail},
        {.Name = "TimeServer", .Member = &R::TimeServer, .FirstRunText = SettingsStore::DefaultTimeServer},
        {.Name = "TimePort",
         .Member = &R::TimePort,
         .FirstRunNumber = SettingsStore::DefaultTimePort,
         .LoadDefault = SettingsStore::DefaultTimePort},
        {.Name = "QuotaStartDay", .Member = &R::QuotaStartDay, .FirstRunNumber = 1, .LoadDefault = 1},
        {.Name = "QuotaNotify", .Member = &R::QuotaNotify, .FirstRunNumber = 1, .LoadDefault = 1},
        {.Name = "QuotaNotified", .Member = &R::QuotaNotified, .IsoDate = true},
    };
    return keys;
}

// The date a missing or unreadable date reads as: day 0 of the date-time values.
const QDate ZeroDate(1899, 12, 30);

// Overloaded merges the lambdas into one callable, so std::visit runs the lambda whose parameter
// matches the member pointer that Field holds. A new alternative in Field without a lambda in all
// three visits fails to compile.
template <class... Visitors> struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
// Clang before 17 deduces no aggregate's template arguments without a guide.
template <class... Visitors> Overloaded(Visitors...) -> Overloaded<Visitors...>;

// Accepts either case. ParseInteger uses it only after a hexadecimal prefix.
bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Accepts only ASCII digits, so digits of other scripts fail the check before toULongLong sees
// them.
bool IsDecimalDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Quotes a path as one argument of a desktop entry's Exec line: the quoting of the Exec key,
// then "%" doubled against field codes.
QString QuoteExecArgument(const QString& path)
{
    // The whole path sits inside one pair of double quotes, so spaces in it stay within one
    // argument.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        // Inside the quotes these four characters take a backslash, so /opt/a$b becomes
        // "/opt/a\$b".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // A % takes no backslash but is doubled, so /opt/x%y becomes "/opt/x%%y" and is not read
        // as a field code.
        quoted += c == u'%' ? QStringLiteral("%%") : QString(c);
    }
    return quoted + u'"';
}

// The escapes of a desktop entry's string values.
QString EscapeDesktopString(const QString& text)
{
    // Each input character is escaped once, so backslashes added here are never escaped again: a\b
    // becomes a\\b, and a tab becomes the two characters \t.
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

// Only stores the three paths; nothing is created or checked here, so an empty autostart folder
// shows up only at UpdateStartupShortcut.
SettingsStore::SettingsStore(QString dataFolder, QString autostartFolder, QString executablePath)
    : DataFolder(std::move(dataFolder)), AutostartFolder(std::move(autostartFolder)),
      ExecutablePath(std::move(executablePath))
{
}

QString SettingsStore::FilePath() const
{
    // Load and save both use this path, so they always read and write the same file.
    return QDir(DataFolder).filePath(FileName);
}

bool SettingsStore::LoadSettings(SettingsRecord& settings) const
{
    IniFile ini;
    ini.Load(FilePath());
    // An empty or absent Exists value counts as no settings file. The function returns false
    // before touching settings, and the record keeps whatever it held.
    if (ini.Value(Section, QStringLiteral("Exists")).isEmpty())
        return false;

    // Dates other than IsoDate ones are parsed in the default locale with ShortDateFormat. A date
    // written in another form does not parse and reads as ZeroDate.
    const QLocale locale;
    const QString dateFormat = ShortDateFormat();
    for (const Key& key : Keys()) {
        const QString text = ini.Value(Section, key.Name);
        // Every key is read even when it is absent, so every listed field is overwritten. An int
        // gets its parsed value or LoadDefault, a text gets the file's value (empty when absent)
        // or FirstRunText when Fixed, and a date gets its parsed value or a fallback.
        std::visit(Overloaded{
                       [&](int R::*field) {
                           // ParseInteger rejects empty text, so an absent key lands here too: an
                           // absent iSmallWidth reads as 240 and an absent Top as 0.
                           if (!ParseInteger(text, settings.*field))
                               settings.*field = key.LoadDefault;
                       },
                       [&](QString R::*field) { settings.*field = key.Fixed ? key.FirstRunText : text; },
                       [&](QDate R::*field) {
                           const QDate date =
                               key.IsoDate ? QDate::fromString(text, Qt::ISODate) : locale.toDate(text, dateFormat);
                           // An IsoDate key falls back to a null date, the others to ZeroDate. An
                           // absent QuotaNotified therefore stays null, while an unreadable locale
                           // date reads as 1899-12-30.
                           const QDate unreadable = key.IsoDate ? QDate() : ZeroDate;
                           settings.*field = date.isValid() ? date : unreadable;
                       },
                   },
                   key.Member);
    }
    // True means only that Exists had a value; keys that fell back to defaults are not reported.
    return true;
}

QString SettingsStore::GeoLookupKey(const SettingsRecord& settings)
{
    // Not trimmed, unlike the support address, so a key made only of spaces is returned as it
    // stands.
    return settings.GeoKey.isEmpty() ? DefaultGeoKey : settings.GeoKey;
}

QString SettingsStore::SupportAddress(const SettingsRecord& settings)
{
    // Trimming first means an address of only spaces counts as empty and gives DefaultSupportMail.
    const QString address = settings.SupportMail.trimmed();
    return address.isEmpty() ? DefaultSupportMail : address;
}

QString SettingsStore::TimeServerHost(const SettingsRecord& settings)
{
    const QString host = settings.TimeServer.trimmed();
    // An IPv6 address (the core does not link Qt Network's parser; the lookup rejects a bad one),
    // or a DNS name, which also covers an IPv4 address: labels of letters, digits and hyphens, 253 characters at most.
    static const QRegularExpression Ipv6(QStringLiteral("^[0-9A-Fa-f:.]{2,45}$"));
    // The colon test keeps IPv4 addresses and names out of this branch. The pattern allows only
    // hex digits, colons and dots, 2 to 45 characters, so "::1" passes, while "fe80::1%eth0" fails
    // here and then fails the name pattern too.
    if (host.contains(u':') && Ipv6.match(host).hasMatch())
        return host;
    static const QRegularExpression Name(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    // The lookahead bounds the whole host at 1 to 253 characters, and each label must begin and
    // end with a letter or digit and hold at most 63 characters. "time.example.org." passes; an
    // empty host, "-bad.org" or "a_b.org" gives DefaultTimeServer.
    return Name.match(host).hasMatch() ? host : DefaultTimeServer;
}

quint16 SettingsStore::TimeServerPort(const SettingsRecord& settings)
{
    // The range is checked before the cast, so 0, negatives and 70000 give DefaultTimePort instead
    // of wrapping (70000 would become 4464 as quint16).
    return settings.TimePort >= 1 && settings.TimePort <= 65535 ? quint16(settings.TimePort) : DefaultTimePort;
}

void SettingsStore::ApplyDefaultSettings(SettingsRecord& settings, const QDate& today)
{
    // Only fields named in Keys() are set, Fixed ones included, to their first-run text. IsoDate
    // dates become null and other dates become today.
    for (const Key& key : Keys()) {
        std::visit(Overloaded{
                       [&](int R::*field) { settings.*field = key.FirstRunNumber; },
                       [&](QString R::*field) { settings.*field = key.FirstRunText; },
                       [&](QDate R::*field) { settings.*field = key.IsoDate ? QDate() : today; },
                   },
                   key.Member);
    }
}

bool SettingsStore::SaveSettings(const SettingsRecord& settings, QString* error) const
{
    IniFile ini;
    // The current file is loaded first, so SetValue changes this table's keys within what was read
    // instead of starting from an empty file.
    ini.Load(FilePath());
    for (const Key& key : Keys()) {
        // Fixed keys write their first-run text and never the field, so Version always saves as
        // ProgramVersion.
        const QString text = key.Fixed ? key.FirstRunText
                                       : std::visit(Overloaded{
                                                        [&](int R::*field) { return QString::number(settings.*field); },
                                                        [&](QString R::*field) { return settings.*field; },
                                                        [&](QDate R::*field) {
                                                            // A null date gives an empty string here, so a
                                                            // QuotaNotified that was never set is written empty
                                                            // and loads back as null.
                                                            return key.IsoDate ? (settings.*field).toString(Qt::ISODate)
                                                                               : FormatShortDate(settings.*field);
                                                        },
                                                    },
                                                    key.Member);
        ini.SetValue(Section, key.Name, text);
    }
    QString fileError;
    QString entryError;
    const bool saved = ini.Save(FilePath(), &fileError);
    // The autostart entry is updated even when the file save failed, so one failure does not hide
    // the other.
    const bool entryUpdated = UpdateStartupShortcut(settings, &entryError);
    if (error) {
        // The reasons go one per line, the file's first. When both steps succeed, error is set to
        // an empty string rather than left as it was.
        QStringList reasons;
        if (!saved)
            reasons.append(fileError);
        if (!entryUpdated)
            reasons.append(entryError);
        *error = reasons.join(u'\n');
    }
    // True only when both the settings file and the autostart entry succeeded.
    return saved && entryUpdated;
}

bool SettingsStore::UpdateStartupShortcut(const SettingsRecord& settings, QString* error) const
{
    // Without a folder the entry would land in the working folder.
    if (AutostartFolder.isEmpty()) {
        if (error)
            *error = QStringLiteral("No autostart folder is known.");
        return false;
    }
    const QString path = QDir(AutostartFolder).filePath(AutostartFileName);
    // Any value other than 1 removes the entry, so 2 disables autostart too. An entry that is
    // already absent counts as success.
    if (settings.StartWithWin != 1) {
        QFile entry(path);
        // When remove() fails, the reason comes through FileErrorText as "path: reason".
        if (!entry.exists() || entry.remove())
            return true;
        if (error)
            *error = FileErrorText(entry);
        return false;
    }

    // A folder that cannot be made shows as the write's failure, with the system's reason.
    QDir().mkpath(AutostartFolder);
    // Exec gets both layers, the Exec quoting and then the string escapes, so a backslash in the
    // path ends up as four backslashes in the file. Path gets only the string escapes.
    const QStringList lines = {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=") + ProgramName,
        QStringLiteral("Exec=") + EscapeDesktopString(QuoteExecArgument(ExecutablePath)),
        QStringLiteral("Path=") + EscapeDesktopString(QFileInfo(ExecutablePath).absolutePath()),
        QStringLiteral("Icon=") + DesktopId,
        QStringLiteral("Terminal=false"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    // Lines are joined with newlines, plus a final one. WriteWholeFile replaces the entry only
    // after every byte is written, so a failed write leaves any earlier entry whole.
    return WriteWholeFile(path, (lines.join(u'\n') + u'\n').toUtf8(), error);
}

bool SettingsStore::ParseInteger(const QString& text, int& value)
{
    QStringView rest = QStringView(text);
    // Only leading spaces and tabs are skipped. Trailing whitespace fails the digit check, so "12
    // " is rejected.
    while (!rest.isEmpty() && (rest.front() == u' ' || rest.front() == u'\t'))
        rest = rest.sliced(1);
    // At most one sign, and it comes before the prefix: "-0x10" gives -16, while "0x-10" fails the
    // digit check.
    const bool negative = rest.startsWith(u'-');
    if (negative || rest.startsWith(u'+'))
        rest = rest.sliced(1);

    bool hex = false;
    // "$10", "x10" and "0x10" all read as 16. Only one prefix is taken, so "0x$10" fails the digit
    // check.
    for (const QStringView prefix : {u"0x", u"0X", u"$", u"x", u"X"}) {
        if (rest.startsWith(prefix)) {
            rest = rest.sliced(prefix.size());
            hex = true;
            break;
        }
    }
    // Nothing left after the sign and prefix means failure, so "", "-" and "$" return false and
    // leave value unchanged.
    if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), hex ? IsHexDigit : IsDecimalDigit))
        return false;

    bool ok = false;
    // The digits are already checked, so this fails only when the number is too large for 64 bits.
    const qulonglong magnitude = rest.toULongLong(&ok, hex ? 16 : 10);
    if (!ok)
        return false;
    if (hex) {
        // Hexadecimal spells the 32 bits, so 0xFFFFFFFF is -1.
        if (magnitude > std::numeric_limits<quint32>::max())
            return false;
        const quint32 bits = quint32(magnitude);
        value = qint32(negative ? 0u - bits : bits);
        return true;
    }
    // Negative numbers are allowed one more: "-2147483648" passes, "2147483648" fails.
    const qulonglong limit = qulonglong(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return false;
    // Negating in qint64 keeps -2147483648 from overflowing before it is narrowed to int.
    value = int(negative ? -qint64(magnitude) : qint64(magnitude));
    return true;
}
