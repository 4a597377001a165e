// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdapterSelection.h"
#include "FakeEnvironment.h"

#include <QTest>

// Tests the adapter-selection helpers: keeping the list of adapter names in step with a monitor's
// interface records, building the adapter entries offered with one of them selected, and turning a
// stored scale setting into a speed selection and back. Each test slot reads the rows of its
// `_data` slot through QFETCH. ApplyReadingsAndSync drives a TMonControl with scripted readings
// and syncs the name list after each one. ScaleSettings builds a SettingsRecord from its three
// scale fields only. The metatype declaration lets SettingsRecord be a column type in
// SavedAsOpened_data.
Q_DECLARE_METATYPE(SettingsRecord)

namespace {

// One reading per entry; the interface index of a description is its position plus 1.
void ApplyReadingsAndSync(const QList<QStringList>& readings, QStringList& availAdapters)
{
    // One monitor and one table serve every reading, so records outlive a reading; the "absent
    // interface keeps its record" and "released record's entry dropped" rows depend on that.
    TMonControl monitor;
    FakeInterfaceTable table;
    for (const QStringList& descriptions : readings) {
        ScriptedReading reading;
        for (int i = 0; i < descriptions.size(); ++i)
            reading.Rows.push_back({static_cast<uint32_t>(i + 1), 1000, 1000, descriptions[i]});
        // Each reading is scripted alone and then taken by one UpdateInterfaces call.
        table.Script({reading});
        monitor.UpdateInterfaces(table);
        // Syncing after every reading, not once at the end, lets the rows check what the list
        // holds tick by tick.
        SyncAdapterNames(availAdapters, monitor);
    }
}

// Only the three scale fields are set; every other field keeps its default.
SettingsRecord ScaleSettings(int autoScale, int manualScale, int bandBytes)
{
    SettingsRecord settings;
    settings.AutoScale = autoScale;
    settings.ManualScale = manualScale;
    settings.BandBytesUserSet = bandBytes;
    return settings;
}

// The first entry of every offered list, and the text that selects monitoring of all connections
// when saved.
const QString AllConnections = QStringLiteral("All Connections (Adapters)");
// The last entry of every offered list, added unless the list already holds it.
const QString DialUp = QStringLiteral("Dial-Up Connection");

} // namespace

class TestAdapterSelection : public QObject {
    Q_OBJECT

private slots:
    void SyncAdapterNamesFollowsRecords_data();
    void SyncAdapterNamesFollowsRecords();
    void OfferedAdapters_data();
    void OfferedAdapters();
    void FixedRowsSavedAndReselected_data();
    void FixedRowsSavedAndReselected();
    void SpeedSelectedOnOpening_data();
    void SpeedSelectedOnOpening();
    void SaveWritesScale_data();
    void SaveWritesScale();
    void SavedAsOpened_data();
    void SavedAsOpened();
    void SaveWritesAdapter_data();
    void SaveWritesAdapter();
};

void TestAdapterSelection::SyncAdapterNamesFollowsRecords_data()
{
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<QList<QStringList>>("readings");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("nothing seen yet") << QStringList() << QList<QStringList>{QStringList()} << QStringList();
    QTest::newRow("record order") << QStringList() << QList<QStringList>{{"eth0", "wlan0", "usb0"}}
                                  << QStringList{"eth0", "wlan0", "usb0"};
    QTest::newRow("duplicates listed once")
        << QStringList() << QList<QStringList>{{"Virtual Adapter", "eth0", "Virtual Adapter"}}
        << QStringList{"Virtual Adapter", "eth0"};
    // The initial order wins over the record order: wlan0 stays before eth0. "Gone Adapter"
    // matches no record and is dropped.
    QTest::newRow("list order kept, stale entry dropped")
        << QStringList{"wlan0", "Gone Adapter", "eth0"} << QList<QStringList>{{"eth0", "wlan0"}}
        << QStringList{"wlan0", "eth0"};
    // The renamed entry is not replaced in place; it ends up after wlan0.
    QTest::newRow("changed description replaced at the next tick")
        << QStringList() << QList<QStringList>{{"eth0", "wlan0"}, {"eth0 (renamed)", "wlan0"}}
        << QStringList{"wlan0", "eth0 (renamed)"};
    QTest::newRow("new interface appended")
        << QStringList() << QList<QStringList>{{"eth0"}, {"eth0", "tun0"}} << QStringList{"eth0", "tun0"};
    // A single reading without wlan0 does not release its record, so its entry stays.
    QTest::newRow("absent interface keeps its record")
        << QStringList() << QList<QStringList>{{"eth0", "wlan0"}, {"eth0"}} << QStringList{"eth0", "wlan0"};
    // One reading with both interfaces, then ReleaseAfterMissing readings without wlan0, which is
    // enough for its record to be released.
    QTest::newRow("released record's entry dropped")
        << QStringList{"wlan0", "eth0"}
        << QList<QStringList>{{"eth0", "wlan0"}} + QList<QStringList>(TMonControl::ReleaseAfterMissing, {"eth0"})
        << QStringList{"eth0"};
    // Duplicates already in the list are kept; only entries added from records are listed once.
    QTest::newRow("entries listed twice stay twice")
        << QStringList{"eth0", "Gone Adapter", "eth0"} << QList<QStringList>{{"eth0"}} << QStringList{"eth0", "eth0"};
}

void TestAdapterSelection::SyncAdapterNamesFollowsRecords()
{
    QFETCH(QStringList, initial);
    QFETCH(QList<QStringList>, readings);
    QFETCH(QStringList, expected);

    QStringList availAdapters = initial;
    ApplyReadingsAndSync(readings, availAdapters);
    QCOMPARE(availAdapters, expected);
}

// Expected entries always open with AllConnections and close with DialUp. The stored adapter is
// added before DialUp when it is not already there, and Selected is its position, or -1 when
// nothing is stored.
void TestAdapterSelection::OfferedAdapters_data()
{
    QTest::addColumn<QStringList>("availAdapters");
    QTest::addColumn<QString>("monitorAdapter");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");

    QTest::newRow("empty list, all connections")
        << QStringList() << AllConnections << QStringList{AllConnections, DialUp} << 0;
    QTest::newRow("empty list, stored adapter kept")
        << QStringList() << "eth0" << QStringList{AllConnections, "eth0", DialUp} << 1;
    QTest::newRow("empty list, nothing stored")
        << QStringList() << QString() << QStringList{AllConnections, DialUp} << -1;
    QTest::newRow("stored adapter present")
        << QStringList{"eth0", "wlan0"} << "wlan0" << QStringList{AllConnections, "eth0", "wlan0", DialUp} << 2;
    QTest::newRow("stored adapter absent today, before dial-up")
        << QStringList{"eth0", "wlan0"} << "USB Modem"
        << QStringList{AllConnections, "eth0", "wlan0", "USB Modem", DialUp} << 3;
    // Matching is by exact letter case, so "ETH0" does not match "eth0" and is added as its own
    // entry.
    QTest::newRow("stored adapter matched with letter case")
        << QStringList{"eth0"} << "ETH0" << QStringList{AllConnections, "eth0", "ETH0", DialUp} << 2;
    // Uppercase "PPP" is filtered while lowercase "pppoe-wan" stays; "loopback" is filtered in
    // every letter case shown here.
    QTest::newRow("PPP and loopback filtered, ppp offered")
        << QStringList{"eth0",      "Dial PPP Link",     "Loopback Pseudo-Interface",
                       "pppoe-wan", "Software LOOPBACK", "my loopback adapter",
                       "wlan0"}
        << AllConnections << QStringList{AllConnections, "eth0", "pppoe-wan", "wlan0", DialUp} << 0;
    // The filter does not remove the stored adapter, so a saved choice can still be shown.
    QTest::newRow("stored filtered adapter stays selectable")
        << QStringList{"Dial PPP Link"} << "Dial PPP Link" << QStringList{AllConnections, "Dial PPP Link", DialUp} << 1;
    // A stored DialUp selects the fixed last entry instead of being added a second time.
    QTest::newRow("stored dial-up listed once")
        << QStringList{"eth0"} << DialUp << QStringList{AllConnections, "eth0", DialUp} << 2;
    QTest::newRow("dial-up among the adapters not appended again")
        << QStringList{DialUp, "eth0"} << "eth0" << QStringList{AllConnections, DialUp, "eth0"} << 2;
}

void TestAdapterSelection::OfferedAdapters()
{
    QFETCH(QStringList, availAdapters);
    QFETCH(QString, monitorAdapter);
    QFETCH(QStringList, entries);
    QFETCH(int, selected);

    const AdapterList choices = AdapterChoices(availAdapters, monitorAdapter);
    QCOMPARE(choices.Entries, entries);
    QCOMPARE(choices.Selected, selected);
}

// Rows 1 to 20 of LineSpeeds, each with its label and the byte value saved for it. For 64 kbps the
// byte value is the bit rate over 8: 64000 / 8 = 8000. Not every row follows that rule; 8 mbps
// saves 819200.
void TestAdapterSelection::FixedRowsSavedAndReselected_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bandBytes");

    const QList<std::pair<QString, int>> rows{
        {"33.6 kbps (analog modems)", 4200},
        {"56.0 kbps (analog modems)", 7000},
        {"64 kbps (ISDN - single channel)", 8000},
        {"128 kbps (ISDN - dual channel)", 16000},
        {"256 kbps (DSL, Frame Relay)", 32000},
        {"384 kbps (DSL)", 48000},
        {"512 kbps (DSL)", 64000},
        {"768 kbps (DSL)", 96000},
        {"1 mbps (DSL)", 128000},
        {"1.5 mbps (DSL)", 193000},
        {"2 mbps (DSL, Cable Modem)", 256000},
        {"4 mbps (DSL, Cable Modem)", 512000},
        {"6 mbps (DSL, Cable Modem)", 768000},
        {"8 mbps (DSL, Cable Modem)", 819200},
        {"10 mbps (DSL, Cable Modem)", 1250000},
        {"20 mbps (DSL, Cable Modem)", 2560000},
        {"24 mbps (DSL, Cable Modem)", 3072000},
        {"48 mbps (DSL, Cable Modem)", 6144000},
        {"100 mbps (LAN)", 12500000},
        {"1 gbps (LAN)", 125000000},
    };
    // Row numbers start at 1 because row 0 is the automatic choice and row 21 the typed speed (see
    // SpeedSelectedOnOpening_data).
    for (int i = 0; i < rows.size(); ++i)
        QTest::addRow("row %d", i + 1) << i + 1 << rows[i].first << rows[i].second;
}

void TestAdapterSelection::FixedRowsSavedAndReselected()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(int, bandBytes);

    QCOMPARE(LineSpeeds[row].Text, text);
    // Both flags set before, to see that a fixed row clears them.
    SettingsRecord settings = ScaleSettings(1, 1, 999);
    // The typed 56000 is passed along but should have no effect; a fixed row saves only its own
    // byte value.
    ApplySelection(settings, {0, AllConnections, {row, 56000}});
    QCOMPARE(settings.BandBytesUserSet, bandBytes);
    QCOMPARE(settings.AutoScale, 0);
    QCOMPARE(settings.ManualScale, 0);
    // Reopening the saved settings must land on the same row.
    QCOMPARE(SpeedSelection(settings).Row, row);
}

// Row 0 is automatic scaling, row 21 a typed speed and -1 no row; TypedBps is what the speed field
// shows.
void TestAdapterSelection::SpeedSelectedOnOpening_data()
{
    QTest::addColumn<int>("autoScale");
    QTest::addColumn<int>("manualScale");
    QTest::addColumn<int>("bandBytes");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("typedBps");

    QTest::newRow("auto scale") << 1 << 0 << 0 << 0 << 56000;
    // AutoScale takes precedence when both flags are set.
    QTest::newRow("auto scale before manual") << 1 << 1 << 125000 << 0 << 56000;
    // The typed speed is the stored bytes times 8: 125000 * 8 = 1000000.
    QTest::newRow("manual speed") << 0 << 1 << 125000 << 21 << 1000000;
    // 20000000 * 8 = 160000000, more than the field allows, so 100000000 is shown.
    QTest::newRow("manual speed above the field's range") << 0 << 1 << 20000000 << 21 << 100000000;
    // 0 bytes are shown as 1, the smallest speed the field takes.
    QTest::newRow("manual speed of 0 bytes") << 0 << 1 << 0 << 21 << 1;
    // With ManualScale set, 768000 * 8 = 6144000 is shown as typed even though 768000 is row 13's
    // value.
    QTest::newRow("manual speed equal to a row") << 0 << 1 << 768000 << 21 << 6144000;
    QTest::newRow("row value") << 0 << 0 << 768000 << 13 << 56000;
    // A byte value that matches no row selects nothing and leaves the field at its default 56000.
    QTest::newRow("unmatched value") << 0 << 0 << 123456 << -1 << 56000;
    QTest::newRow("0 without auto scale: the automatic row") << 0 << 0 << 0 << 0 << 56000;
}

void TestAdapterSelection::SpeedSelectedOnOpening()
{
    QFETCH(int, autoScale);
    QFETCH(int, manualScale);
    QFETCH(int, bandBytes);
    QFETCH(int, row);
    QFETCH(int, typedBps);

    const SpeedChoice choice = SpeedSelection(ScaleSettings(autoScale, manualScale, bandBytes));
    QCOMPARE(choice.Row, row);
    QCOMPARE(choice.TypedBps, typedBps);
}

void TestAdapterSelection::SaveWritesScale_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("typedBps");
    QTest::addColumn<int>("autoScale");
    QTest::addColumn<int>("manualScale");
    QTest::addColumn<int>("bandBytes");
    QTest::addColumn<int>("reopenedRow");
    QTest::addColumn<int>("reopenedBps");

    // Saved over AutoScale 0, ManualScale 1, BandBytesUserSet 4,321.
    QTest::newRow("auto scale") << 0 << 56000 << 1 << 0 << 0 << 0 << 56000;
    // 1000000 / 8 = 125000 bytes.
    QTest::newRow("specify speed") << 21 << 1000000 << 0 << 1 << 125000 << 21 << 1000000;
    // 1001 / 8 = 125.125 is cut to 125 bytes, which reopens as 125 * 8 = 1000.
    QTest::newRow("specify speed truncated") << 21 << 1001 << 0 << 1 << 125 << 21 << 1000;
    // 1 / 8 is cut to 0 bytes, which still reopens as the typed 1 because ManualScale stays set.
    QTest::newRow("specify speed of 1 bps") << 21 << 1 << 0 << 1 << 0 << 21 << 1;
    // A typed speed below 1 writes no bytes and clears ManualScale; the 4321 left behind matches
    // no row when reopened.
    QTest::newRow("specify speed below 1") << 21 << 0 << 0 << 0 << 4321 << -1 << 56000;
    // With no row chosen, only ManualScale is cleared and the stored bytes stay.
    QTest::newRow("no row") << -1 << 56000 << 0 << 0 << 4321 << -1 << 56000;
}

void TestAdapterSelection::SaveWritesScale()
{
    QFETCH(int, row);
    QFETCH(int, typedBps);
    QFETCH(int, autoScale);
    QFETCH(int, manualScale);
    QFETCH(int, bandBytes);
    QFETCH(int, reopenedRow);
    QFETCH(int, reopenedBps);

    // The starting values differ from every expected result, so each write can be seen.
    SettingsRecord settings = ScaleSettings(0, 1, 4321);
    ApplySelection(settings, {0, AllConnections, {row, typedBps}});
    QCOMPARE(settings.AutoScale, autoScale);
    QCOMPARE(settings.ManualScale, manualScale);
    QCOMPARE(settings.BandBytesUserSet, bandBytes);

    const SpeedChoice reopened = SpeedSelection(settings);
    QCOMPARE(reopened.Row, reopenedRow);
    QCOMPARE(reopened.TypedBps, reopenedBps);
}

void TestAdapterSelection::SavedAsOpened_data()
{
    QTest::addColumn<SettingsRecord>("stored");
    QTest::addColumn<SettingsRecord>("saved");

    const SettingsRecord automatic = ScaleSettings(1, 0, 0);
    QTest::newRow("auto scale") << automatic << automatic;
    QTest::newRow("fixed row") << ScaleSettings(0, 0, 768000) << ScaleSettings(0, 0, 768000);
    QTest::newRow("typed speed") << ScaleSettings(0, 1, 125000) << ScaleSettings(0, 1, 125000);
    // A stored value with no row opens as row -1, and saving row -1 must leave it as it was.
    QTest::newRow("unmatched scale kept") << ScaleSettings(0, 0, 123456) << ScaleSettings(0, 0, 123456);
    // A fixed scale of 0 draws nothing; its row is the automatic one.
    QTest::newRow("fixed scale of 0 becomes automatic") << ScaleSettings(0, 0, 0) << automatic;
}

void TestAdapterSelection::SavedAsOpened()
{
    QFETCH(SettingsRecord, stored);
    QFETCH(SettingsRecord, saved);

    SettingsRecord settings = stored;
    // Each stored record is opened and saved again with no change made by the user.
    ApplySelection(settings, {0, AllConnections, SpeedSelection(stored)});
    QCOMPARE(settings.AutoScale, saved.AutoScale);
    QCOMPARE(settings.ManualScale, saved.ManualScale);
    QCOMPARE(settings.BandBytesUserSet, saved.BandBytesUserSet);
}

void TestAdapterSelection::SaveWritesAdapter_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("monitorAll");
    QTest::addColumn<QString>("monitorAdapter");

    // Saved over MonitorAll 0, MonitorAdapter "eth0".
    QTest::newRow("first entry") << 0 << AllConnections << 1 << AllConnections;
    // Any entry other than the first clears MonitorAll and stores its text.
    QTest::newRow("an adapter") << 2 << "wlan0" << 0 << "wlan0";
    QTest::newRow("dial-up") << 3 << DialUp << 0 << DialUp;
    // With no entry chosen, the stored adapter stays as it was.
    QTest::newRow("no entry") << -1 << QString() << 0 << "eth0";
}

void TestAdapterSelection::SaveWritesAdapter()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(int, monitorAll);
    QFETCH(QString, monitorAdapter);

    SettingsRecord settings;
    settings.MonitorAll = 0;
    settings.MonitorAdapter = QStringLiteral("eth0");
    // The speed part selects automatic scaling; only the adapter fields are compared.
    ApplySelection(settings, {index, text, {0, 56000}});
    QCOMPARE(settings.MonitorAll, monitorAll);
    QCOMPARE(settings.MonitorAdapter, monitorAdapter);
}

// The tests run with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestAdapterSelection)
#include "TestAdapterSelection.moc"
