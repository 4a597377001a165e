// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBAdapters.h"
#include "WidgetChecks.h"


#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

// Registering SettingsRecord as a metatype lets it serve as a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(SettingsRecord)

namespace {

// This text is both the first adapter entry and the MonitorAdapter value that means "monitor all".
// Stored derives MonitorAll by comparing against it.
const QString AllConnections = QStringLiteral("All Connections (Adapters)");
// The adapter list handed to the dialog. The tests expect these names at indexes 1 and 2, after
// the all-connections entry.
const QStringList Adapters{QStringLiteral("eth0"), QStringLiteral("wlan0")};

// The dialog over a settings record, counting the save requests and keeping the record as each
// request found it.
class Fixture {
public:
    // The save callback captures this and calls RecordSave. Settings is declared before Dialog, so
    // it is built first. Because the lambda holds this, the fixture must stay where it was built.
    explicit Fixture(const SettingsRecord& settings)
        : Settings(settings), Dialog(Settings, Adapters, [this] { RecordSave(); })
    {
    }

    // qFatal stops the run when no child has the name, so the accessors below never return null.
    template <typename T> T* Child(const char* name)
    {
        T* child = Dialog.findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    QComboBox* cmbAdapters() { return Child<QComboBox>("cmbAdapters"); }
    QComboBox* cmbSpeed() { return Child<QComboBox>("cmbSpeed"); }
    QSpinBox* spinBPS() { return Child<QSpinBox>("spinBPS"); }
    // QAbstractButton::click emits clicked without a real mouse event, so tests using it need not
    // show the dialog.
    void Click(const char* name) { Child<QPushButton>(name)->click(); }
    // Counts each save and copies the record as it stands at that moment. The copy proves the
    // dialog wrote every field before asking for the save.
    void RecordSave()
    {
        ++Saves;
        AtSave = Settings;
    }

    SettingsRecord Settings;
    TfmTBAdapters Dialog;
    // Stays 0 unless the dialog invokes its save callback.
    int Saves = 0;
    SettingsRecord AtSave;
};

// MonitorAll is 1 only when the adapter text equals AllConnections. For example, Stored("eth0", 0,
// 0, 0) gives MonitorAll 0.
SettingsRecord Stored(const QString& monitorAdapter, int autoScale, int manualScale, int bandBytes)
{
    SettingsRecord settings;
    settings.MonitorAll = monitorAdapter == AllConnections ? 1 : 0;
    settings.MonitorAdapter = monitorAdapter;
    settings.AutoScale = autoScale;
    settings.ManualScale = manualScale;
    settings.BandBytesUserSet = bandBytes;
    return settings;
}

} // namespace

class TestTBAdapters : public QObject {
    Q_OBJECT

private slots:
    void OpensWithTheStoredChoice_data();
    void OpensWithTheStoredChoice();
    void SaveWritesTheRecordAndSavesOnce_data();
    void SaveWritesTheRecordAndSavesOnce();
    void CancelKeepsOnlyTheManualFlag();
    void PageButtonsSwitchPages();
    void BorderlessAndCentred();
    void TitleBarDragsTheDialog();
    void TextsShownWhole();
};

// The rows trace how a record maps to the controls. "adapter, fixed row": 768000 bytes selects
// speed row 13. "absent adapter, typed speed": an adapter missing from the list is added at index
// 3, and ManualScale 1 picks row 21 with the spin box enabled at 125000 × 8 = 1000000. "unmatched
// scale": 123456 matches no row, so the index is -1. "fixed scale of 0" lands on row 0. When the
// spin box is not in use it shows 56000.
void TestTBAdapters::OpensWithTheStoredChoice_data()
{
    QTest::addColumn<SettingsRecord>("settings");
    QTest::addColumn<int>("adapterIndex");
    QTest::addColumn<QString>("adapterText");
    QTest::addColumn<int>("speedRow");
    QTest::addColumn<bool>("bpsEnabled");
    QTest::addColumn<int>("bps");

    QTest::newRow("all connections, auto scale")
        << Stored(AllConnections, 1, 0, 0) << 0 << AllConnections << 0 << false << 56000;
    QTest::newRow("adapter, fixed row") << Stored("wlan0", 0, 0, 768000) << 2 << "wlan0" << 13 << false << 56000;
    QTest::newRow("absent adapter, typed speed")
        << Stored("USB Modem", 0, 1, 125000) << 3 << "USB Modem" << 21 << true << 1000000;
    QTest::newRow("unmatched scale") << Stored("eth0", 0, 0, 123456) << 1 << "eth0" << -1 << false << 56000;
    QTest::newRow("fixed scale of 0") << Stored("eth0", 0, 0, 0) << 1 << "eth0" << 0 << false << 56000;
}

// Only constructing the dialog is checked here. It must pick the page and controls from the record
// and must not call the save callback.
void TestTBAdapters::OpensWithTheStoredChoice()
{
    QFETCH(SettingsRecord, settings);
    QFETCH(int, adapterIndex);
    QFETCH(QString, adapterText);
    QFETCH(int, speedRow);
    QFETCH(bool, bpsEnabled);
    QFETCH(int, bps);

    Fixture fixture(settings);
    QCOMPARE(fixture.Dialog.CurrentPage(), int(TfmTBAdapters::AdaptersPage));
    QVERIFY(fixture.Child<QPushButton>("btnAdapters")->isChecked());

    QComboBox* adapters = fixture.cmbAdapters();
    QVERIFY(!adapters->isEditable());
    QCOMPARE(adapters->currentIndex(), adapterIndex);
    QCOMPARE(adapters->currentText(), adapterText);
    // Dial-Up Connection is always the last adapter entry, even when an absent adapter was added
    // before it.
    QCOMPARE(adapters->itemText(adapters->count() - 1), QStringLiteral("Dial-Up Connection"));

    QComboBox* speed = fixture.cmbSpeed();
    QVERIFY(!speed->isEditable());
    // There are 22 speed entries: Auto Scale at 0, Specify Speed at 21, and the fixed speeds in
    // between.
    QCOMPARE(speed->count(), 22);
    QCOMPARE(speed->itemText(0), QStringLiteral("Auto Scale"));
    QCOMPARE(speed->itemText(21), QStringLiteral("Specify Speed"));
    QCOMPARE(speed->currentIndex(), speedRow);

    QSpinBox* spin = fixture.spinBPS();
    QCOMPARE(spin->isEnabled(), bpsEnabled);
    QCOMPARE(spin->value(), bps);
    // The range is 1 to 100000000 bits per second, stepping by 100.
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 100000000);
    QCOMPARE(spin->singleStep(), 100);

    QCOMPARE(fixture.Saves, 0);
}

// Each row starts from all connections with auto scale and sets the controls. "adapter and fixed
// row": row 13 stores 768000, and the spin value is ignored. "typed speed": 1000000 bps ÷ 8 stores
// 125000 bytes with ManualScale 1 and AutoScale 0. "dial-up and auto scale": row 0 stores
// AutoScale 1 and 0 bytes.
void TestTBAdapters::SaveWritesTheRecordAndSavesOnce_data()
{
    QTest::addColumn<int>("adapterIndex");
    QTest::addColumn<int>("speedRow");
    QTest::addColumn<int>("bps");
    QTest::addColumn<int>("monitorAll");
    QTest::addColumn<QString>("monitorAdapter");
    QTest::addColumn<int>("autoScale");
    QTest::addColumn<int>("manualScale");
    QTest::addColumn<int>("bandBytes");

    // Opened over all connections with auto scale; adapter entries: all, eth0, wlan0, dial-up.
    QTest::newRow("adapter and fixed row") << 2 << 13 << 56000 << 0 << "wlan0" << 0 << 0 << 768000;
    QTest::newRow("typed speed") << 0 << 21 << 1000000 << 1 << AllConnections << 0 << 1 << 125000;
    QTest::newRow("dial-up and auto scale") << 3 << 0 << 56000 << 0 << "Dial-Up Connection" << 1 << 0 << 0;
}

void TestTBAdapters::SaveWritesTheRecordAndSavesOnce()
{
    QFETCH(int, adapterIndex);
    QFETCH(int, speedRow);
    QFETCH(int, bps);
    QFETCH(int, monitorAll);
    QFETCH(QString, monitorAdapter);
    QFETCH(int, autoScale);
    QFETCH(int, manualScale);
    QFETCH(int, bandBytes);

    Fixture fixture(Stored(AllConnections, 1, 0, 0));
    fixture.cmbAdapters()->setCurrentIndex(adapterIndex);
    fixture.cmbSpeed()->setCurrentIndex(speedRow);
    fixture.spinBPS()->setValue(bps);
    fixture.Click("btnSave");

    // Save must accept the dialog and call the callback exactly once.
    QCOMPARE(fixture.Dialog.result(), int(QDialog::Accepted));
    QCOMPARE(fixture.Saves, 1);
    // The file is written from the record as saved, not before.
    for (const SettingsRecord* settings : {&fixture.Settings, &fixture.AtSave}) {
        QCOMPARE(settings->MonitorAll, monitorAll);
        QCOMPARE(settings->MonitorAdapter, monitorAdapter);
        QCOMPARE(settings->AutoScale, autoScale);
        QCOMPARE(settings->ManualScale, manualScale);
        QCOMPARE(settings->BandBytesUserSet, bandBytes);
    }
}

// Picking Specify Speed writes ManualScale into the record at once. Cancel leaves that flag at 1
// while every other field keeps its opening value, and no save is made.
void TestTBAdapters::CancelKeepsOnlyTheManualFlag()
{
    Fixture fixture(Stored(AllConnections, 1, 0, 0));
    fixture.cmbAdapters()->setCurrentIndex(2);

    fixture.cmbSpeed()->setCurrentIndex(21);
    QVERIFY(fixture.spinBPS()->isEnabled());
    QCOMPARE(fixture.Settings.ManualScale, 1);
    // Choosing a fixed row disables the spin box again.
    fixture.cmbSpeed()->setCurrentIndex(13);
    QVERIFY(!fixture.spinBPS()->isEnabled());
    fixture.cmbSpeed()->setCurrentIndex(21);
    // The typed speed is discarded on Cancel: BandBytesUserSet stays 0.
    fixture.spinBPS()->setValue(1000000);

    fixture.Click("btnCancel");
    QCOMPARE(fixture.Dialog.result(), int(QDialog::Rejected));
    QCOMPARE(fixture.Saves, 0);
    QCOMPARE(fixture.Settings.ManualScale, 1);
    QCOMPARE(fixture.Settings.AutoScale, 1);
    QCOMPARE(fixture.Settings.BandBytesUserSet, 0);
    QCOMPARE(fixture.Settings.MonitorAll, 1);
    QCOMPARE(fixture.Settings.MonitorAdapter, AllConnections);
}

// The two page buttons act as an exclusive pair. Checking one unchecks the other, and each
// switches CurrentPage.
void TestTBAdapters::PageButtonsSwitchPages()
{
    Fixture fixture(Stored(AllConnections, 1, 0, 0));
    fixture.Click("btnGraphScale");
    QCOMPARE(fixture.Dialog.CurrentPage(), int(TfmTBAdapters::GraphScalePage));
    QVERIFY(fixture.Child<QPushButton>("btnGraphScale")->isChecked());
    QVERIFY(!fixture.Child<QPushButton>("btnAdapters")->isChecked());
    fixture.Click("btnAdapters");
    QCOMPARE(fixture.Dialog.CurrentPage(), int(TfmTBAdapters::AdaptersPage));
}

void TestTBAdapters::BorderlessAndCentred()
{
    Fixture fixture(Stored(AllConnections, 1, 0, 0));
    QVERIFY(fixture.Dialog.windowFlags() & Qt::FramelessWindowHint);
    // At 530 by 382 both sides are even, so the centre must match the screen's exactly, with no
    // one-pixel tolerance.
    QCOMPARE(fixture.Dialog.size(), QSize(530, 382));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(fixture.Dialog.geometry().center(), screen.center());

    // The title image and all four buttons show a pointing hand.
    for (const char* name : {"imgBarTop", "btnAdapters", "btnGraphScale", "btnSave", "btnCancel"})
        QCOMPARE(fixture.Child<QWidget>(name)->cursor().shape(), Qt::PointingHandCursor);
}

void TestTBAdapters::TitleBarDragsTheDialog()
{
    Fixture fixture(Stored(AllConnections, 1, 0, 0));
    fixture.Dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Dialog));
    const QPoint start = fixture.Dialog.pos();
    auto* title = fixture.Child<QWidget>("imgBarTop");
    // Pressing at (100,10) and releasing at (130,30) shifts the pointer by (30,20). The dialog
    // must move by the same amount.
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(title, QPoint(130, 30));
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(130, 30));
    QCOMPARE(fixture.Dialog.pos(), start + QPoint(30, 20));
}

void TestTBAdapters::TextsShownWhole()
{
    // The dialog opens with manual scale and 125000 bytes, so the Specify Speed controls are in
    // use while the texts are checked.
    Fixture fixture(Stored(AllConnections, 0, 1, 125000));
    fixture.Dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Dialog));

    QStringList texts;
    for (const char* page : {"btnAdapters", "btnGraphScale"}) {
        // Clipping is checked on each page in turn, since only the shown page's labels have a real
        // layout.
        fixture.Click(page);
        QCOMPARE(ClippedLabels(fixture.Dialog), QStringList());
        for (const QLabel* label : fixture.Dialog.findChildren<QLabel*>()) {
            // Hidden labels are skipped, so each page contributes only the texts it shows. The
            // texts from both pages accumulate in one list.
            if (label->isVisible())
                texts << label->text();
        }
    }
    const QStringList expected{
        "Adapters",
        "Tallybird can monitor all types of network connections.  Supported connection types include: DSL, Cable, "
        "WiFi, LAN, ISDN, GPRS, 3G and Dial-up.  You can choose to monitor all or a single Network connection.",
        "Tip ",
        "If you are unsure about your Adapter, choose \"All Connections (Adapters)\".  Tallybird will then collect "
        "statistics from all your computer's network adapters, including LAN, WAN, GPRS, 3G and Dialup.  This is the "
        "default option.",
        "Network Interface Selection ",
        "Graph Scale",
        "Choose the connection type that most closely matches your hardware.  Alternatively, specify your connection "
        "speed or choose 'Auto Scale' and Tallybird will adjust your graph scale automatically.",
        "Connection Type",
        "If you chose 'Specify Speed' as a Connection Type, enter below the connection speed that matches your "
        "hardware's maximum connection speed.",
        "Specify Speed",
        "bps (bits per second)",
    };
    // Texts are matched exactly, trailing spaces included, but order and extra labels do not
    // matter. A missing text is printed as the failure message.
    for (const QString& text : expected)
        QVERIFY2(texts.contains(text), qPrintable(text));
}

// QTEST_MAIN creates the application object and runs the private slots. The moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestTBAdapters)
#include "TestTBAdapters.moc"
