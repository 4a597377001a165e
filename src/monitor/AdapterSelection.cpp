// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdapterSelection.h"

#include <QSet>

#include <algorithm>

// The array index is the row the dialog shows and the settings store; BandBytes is the line's bits
// per second divided by 8, e.g. 33.6 kbps gives 33,600 / 8 = 4,200 bytes per second. Rows 0 and 21
// hold 0, so only rows 1 to 20 can match a stored full scale.
const std::array<LineSpeed, LineSpeedCount> LineSpeeds{{
    {QStringLiteral("Auto Scale"), 0},
    {QStringLiteral("33.6 kbps (analog modems)"), 4'200},
    {QStringLiteral("56.0 kbps (analog modems)"), 7'000},
    {QStringLiteral("64 kbps (ISDN - single channel)"), 8'000},
    {QStringLiteral("128 kbps (ISDN - dual channel)"), 16'000},
    {QStringLiteral("256 kbps (DSL, Frame Relay)"), 32'000},
    {QStringLiteral("384 kbps (DSL)"), 48'000},
    {QStringLiteral("512 kbps (DSL)"), 64'000},
    {QStringLiteral("768 kbps (DSL)"), 96'000},
    {QStringLiteral("1 mbps (DSL)"), 128'000},
    {QStringLiteral("1.5 mbps (DSL)"), 193'000},
    {QStringLiteral("2 mbps (DSL, Cable Modem)"), 256'000},
    {QStringLiteral("4 mbps (DSL, Cable Modem)"), 512'000},
    {QStringLiteral("6 mbps (DSL, Cable Modem)"), 768'000},
    {QStringLiteral("8 mbps (DSL, Cable Modem)"), 819'200},
    {QStringLiteral("10 mbps (DSL, Cable Modem)"), 1'250'000},
    {QStringLiteral("20 mbps (DSL, Cable Modem)"), 2'560'000},
    {QStringLiteral("24 mbps (DSL, Cable Modem)"), 3'072'000},
    {QStringLiteral("48 mbps (DSL, Cable Modem)"), 6'144'000},
    {QStringLiteral("100 mbps (LAN)"), 12'500'000},
    {QStringLiteral("1 gbps (LAN)"), 125'000'000},
    {QStringLiteral("Specify Speed"), 0},
}};

void SyncAdapterNames(QStringList& availAdapters, const TMonControl& monitor)
{
    availAdapters.removeIf([&](const QString& text) { return !monitor.LastWithDescription(text); });
    // Seeded after the removal, so a description shared by several records, or already kept, is
    // appended only once.
    QSet<QString> listed(availAdapters.cbegin(), availAdapters.cend());
    for (int i = 0; i < monitor.Count(); ++i) {
        const QString& description = monitor.Items(i).Description;
        if (!listed.contains(description)) {
            listed.insert(description);
            availAdapters << description;
        }
    }
}

AdapterList AdapterChoices(const QStringList& availAdapters, const QString& monitorAdapter)
{
    AdapterList choices;
    choices.Entries << SettingsStore::AllConnections;
    for (const QString& text : availAdapters) {
        // "PPP" must appear in upper case, while "loopback" matches in any case: "ppp0" stays
        // listed.
        if (text.contains(QLatin1String("PPP")) || text.toUpper().contains(QLatin1String("LOOPBACK")))
            continue;
        choices.Entries << text;
    }

    // Index 0 is always "All Connections (Adapters)"; an empty stored adapter that is not listed
    // leaves Selected at -1.
    choices.Selected = choices.Entries.indexOf(monitorAdapter);
    if (choices.Selected < 0 && !monitorAdapter.isEmpty()) {
        // Taken before the append, so it is the index of the entry appended next.
        choices.Selected = choices.Entries.size();
        choices.Entries << monitorAdapter;
    }
    // A stored "Dial-Up Connection" was appended above already, so it is not listed twice.
    if (!choices.Entries.contains(DialUpConnection))
        choices.Entries << DialUpConnection;
    return choices;
}

SpeedChoice SpeedSelection(const SettingsRecord& settings)
{
    SpeedChoice choice;
    // Automatic scaling wins when both flags are 1.
    if (settings.AutoScale == 1) {
        choice.Row = AutoScaleRow;
    } else if (settings.ManualScale == 1) {
        choice.Row = SpecifySpeedRow;
        // The stored figure is bytes; the product is taken in qint64, so a large stored value
        // cannot overflow int before clamping: 7,000 gives 56,000 bps, and 0 gives 1.
        choice.TypedBps =
            static_cast<int>(std::clamp<qint64>(qint64(settings.BandBytesUserSet) * 8, MinTypedBps, MaxTypedBps));
    } else {
        // A stored 0 selects row 0: a fixed scale of 0 would draw no bars, so Save turns automatic
        // scaling on.
        const auto first = LineSpeeds.begin() + AutoScaleRow;
        const auto last = LineSpeeds.begin() + SpecifySpeedRow;
        const auto row = std::find_if(
            first, last, [&](const LineSpeed& speed) { return speed.BandBytes == settings.BandBytesUserSet; });
        // With no matching row, Row stays -1 and the dialog selects no speed.
        if (row != last)
            choice.Row = static_cast<int>(row - LineSpeeds.begin());
    }
    return choice;
}

void ApplySelection(SettingsRecord& settings, const SelectionChoice& choice)
{
    // A negative index, no entry selected, leaves both adapter settings as they were.
    if (choice.AdapterIndex == 0) {
        settings.MonitorAll = 1;
        settings.MonitorAdapter = SettingsStore::AllConnections;
    } else if (choice.AdapterIndex > 0) {
        settings.MonitorAll = 0;
        settings.MonitorAdapter = choice.AdapterText;
    }

    const SpeedChoice& speed = choice.Speed;
    // Cleared first, so at most one flag is set when this returns.
    settings.AutoScale = 0;
    settings.ManualScale = 0;
    if (speed.Row == AutoScaleRow) {
        settings.AutoScale = 1;
        settings.BandBytesUserSet = 0;
    } else if (speed.Row > AutoScaleRow && speed.Row < SpecifySpeedRow) {
        settings.BandBytesUserSet = LineSpeeds[speed.Row].BandBytes;
    } else if (speed.Row == SpecifySpeedRow && speed.TypedBps >= 1) {
        settings.ManualScale = 1;
        // Integer division drops the remainder: 56,100 bps stores 7,012 bytes, which
        // SpeedSelection shows as 56,096.
        settings.BandBytesUserSet = speed.TypedBps / 8;
    }
}
