// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColorSchemes.h"
#include "SkinWidgets.h"
#include "TBSettings.h"
#include "WidgetChecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include <functional>

namespace {

// A fixed "today" handed to the dialog keeps date results predictable. Stored's next check is
// three days after it.
const QDate Today(2026, 12, 12);

// Colours are packed integers, as the swatch test rebuilds them: red in the low byte, green in the
// next, blue in the third. Red is 255 in the low byte alone, and Green is 255 in the second byte.
constexpr int Red = 255;
constexpr int Green = 65280;
constexpr int Yellow = 65535;
constexpr int Blue = 15649962;
constexpr int Pink = 16744703;
constexpr int White = 16777215;

// The settings as a first run leaves them: download red, upload green.
SettingsRecord Stored()
{
    SettingsRecord settings;
    settings.Transparancy = 20;
    settings.StartWithWin = 1;
    settings.Minimised = 0;
    settings.OnTop = 0;
    settings.ChkUpdate = 1;
    settings.NextChkUpdate = Today.addDays(3);
    settings.iColorRxHigh = Red;
    settings.iColorRxLow = 128;
    settings.iColorTxHigh = Green;
    settings.iColorTxLow = 32768;
    settings.QuotaStartDay = 1;
    // Runs after the high colours are set, so the record's colour index fields match them.
    // SwatchesStepInTheirDirectionsOrder calls it again after changing a colour.
    DeriveColorIndices(settings);
    return settings;
}

// The dialog over a settings record, recording the transparency at each time it is applied and
// each update check asked for.
class Fixture {
public:
    // Settings is declared before Dialog, so it exists when the dialog is built from it. The first
    // callback records Settings.Transparancy each time the dialog applies a transparency. The
    // second counts update-check requests.
    explicit Fixture(const SettingsRecord& settings)
        : Settings(settings), Dialog(
                                  Settings, Today, [this] { Applied << Settings.Transparancy; }, [this] { ++Checks; })
    {
    }

    // Stops the whole run with qFatal when the name is not found, rather than failing later on a
    // null pointer.
    template <typename T> T* Child(const char* name)
    {
        T* child = Dialog.findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    QCheckBox* Check(const char* name) { return Child<QCheckBox>(name); }
    QSlider* Slider() { return Child<QSlider>("trakTransparancy"); }
    QComboBox* Frequency() { return Child<QComboBox>("cmbCheckUpdate"); }
    QComboBox* QuotaStartDay() { return Child<QComboBox>("cmbQuotaStartDay"); }
    // The static_cast assumes the named child is a ColorSwatch; only the two swatch names are
    // passed here.
    QColor Swatch(const char* name) { return static_cast<ColorSwatch*>(Child<QWidget>(name))->Color(); }
    // Each call sends real left clicks, and each click should step the swatch's colour once.
    void ClickSwatch(const char* name, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(Child<QWidget>(name), Qt::LeftButton);
    }
    void Click(const char* name) { Child<QPushButton>(name)->click(); }

    SettingsRecord Settings;
    TfmTBSettings Dialog;
    QList<int> Applied;
    int Checks = 0;
};

using Action = std::function<void(Fixture&)>;
using Change = std::function<void(SettingsRecord&)>;

} // namespace

// Registers the types so QTest data columns can hold settings records and the lambdas that act on
// the dialog or the record.
Q_DECLARE_METATYPE(SettingsRecord)
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Change)

class TestTBSettings : public QObject {
    Q_OBJECT

private slots:
    void OpensWithTheStoredSettings_data();
    void OpensWithTheStoredSettings();
    void SwatchesStepInTheirDirectionsOrder_data();
    void SwatchesStepInTheirDirectionsOrder();
    void QuotaStartDayShown_data();
    void QuotaStartDayShown();
    void SaveWritesExactlyTheChanges_data();
    void SaveWritesExactlyTheChanges();
    void SliderAppliesAtOnceAndCancelRestores_data();
    void SliderAppliesAtOnceAndCancelRestores();
    void CheckNowAsksForTheCheck();
    void PageButtonsSwitchPages();
    void BorderlessCentredAndHandPointer();
    void FrameFollowsTheLayout_data();
    void FrameFollowsTheLayout();
    void TitleAndBottomBarColours();
    void TextsShownWhole();
    void QuotaStartDayBesideTheCheckBoxes();
};

void TestTBSettings::OpensWithTheStoredSettings_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("chkUpdate");
    QTest::addColumn<int>("frequencyRow");

    // flags sets all three boolean fields at once. frequencyRow is the combo row expected for
    // chkUpdate.
    QTest::newRow("flags off, daily") << 0 << 0 << 0;
    QTest::newRow("flags on, never") << 1 << 3 << 3;
    // Only 1 is on; an unknown frequency shows as the first-run choice.
    QTest::newRow("flags 2, unknown frequency") << 2 << 9 << 1;
}

void TestTBSettings::OpensWithTheStoredSettings()
{
    QFETCH(int, flags);
    QFETCH(int, chkUpdate);
    QFETCH(int, frequencyRow);

    SettingsRecord settings = Stored();
    settings.StartWithWin = settings.OnTop = settings.Minimised = flags;
    settings.ChkUpdate = chkUpdate;
    // Pink is a scheme colour and 12345 is not; both must be shown exactly as stored.
    settings.iColorRxHigh = Pink;
    settings.iColorTxHigh = 12345;
    Fixture fixture(settings);

    QCOMPARE(fixture.Dialog.CurrentPage(), int(TfmTBSettings::SettingsPage));
    for (const char* name : {"chkStart", "chkTray", "chkAlwaysOnTop"})
        QCOMPARE(fixture.Check(name)->isChecked(), flags == 1);
    QCOMPARE(fixture.Frequency()->count(), 4);
    QCOMPARE(fixture.Frequency()->itemText(0), QStringLiteral("Daily"));
    QCOMPARE(fixture.Frequency()->itemText(3), QStringLiteral("Never"));
    QCOMPARE(fixture.Frequency()->currentIndex(), frequencyRow);
    QCOMPARE(fixture.Slider()->value(), 20);
    QCOMPARE(fixture.Slider()->minimum(), 0);
    QCOMPARE(fixture.Slider()->maximum(), 100);
    QCOMPARE(fixture.Slider()->tickInterval(), 5);
    QCOMPARE(fixture.Swatch("shpReceive"), QColor(0xFF, 0x80, 0xFF));
    // Colours outside every scheme are shown through FromColorRef, unchanged.
    QCOMPARE(fixture.Swatch("shpTransmit"), FromColorRef(12345));
    // Opening shows the transparency without applying it.
    QCOMPARE(fixture.Applied, QList<int>());
}

void TestTBSettings::QuotaStartDayShown_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("first run") << 1 << "1";
    QTest::newRow("15th") << 15 << "15";
    QTest::newRow("31st") << 31 << "31";
    // As the quota counts them: the calendar month.
    QTest::newRow("0") << 0 << "1";
    QTest::newRow("45") << 45 << "1";
}

void TestTBSettings::QuotaStartDayShown()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);

    SettingsRecord settings = Stored();
    settings.QuotaStartDay = stored;
    Fixture fixture(settings);
    // The list always offers days 1 to 31, whatever is stored.
    QCOMPARE(fixture.QuotaStartDay()->count(), 31);
    QCOMPARE(fixture.QuotaStartDay()->itemText(0), QStringLiteral("1"));
    QCOMPARE(fixture.QuotaStartDay()->itemText(30), QStringLiteral("31"));
    QCOMPARE(fixture.QuotaStartDay()->currentText(), shown);
}

void TestTBSettings::SwatchesStepInTheirDirectionsOrder_data()
{
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<int>("opening");
    // steps lists the packed colour after each of six clicks. Each direction has a cycle of six
    // colours, so the sixth click returns to the start.
    QTest::addColumn<QList<int>>("steps");

    // Download's order is Red, Green, Yellow, Blue, Pink, White, so the first click from Red gives
    // Green.
    QTest::newRow("download from red") << "shpReceive" << Red << QList<int>{Green, Yellow, Blue, Pink, White, Red};
    // Upload's order puts Green first and Red second, so the first click from Green gives Red.
    QTest::newRow("upload from green") << "shpTransmit" << Green << QList<int>{Red, Yellow, Blue, Pink, White, Green};
    QTest::newRow("download from white wraps")
        << "shpReceive" << White << QList<int>{Red, Green, Yellow, Blue, Pink, White};
    // A colour that is no scheme's starts at index 1.
    QTest::newRow("download from an unknown colour")
        << "shpReceive" << 12345 << QList<int>{Green, Yellow, Blue, Pink, White, Red};
    QTest::newRow("upload from an unknown colour")
        << "shpTransmit" << 12345 << QList<int>{Red, Yellow, Blue, Pink, White, Green};
}

void TestTBSettings::SwatchesStepInTheirDirectionsOrder()
{
    QFETCH(QString, swatch);
    QFETCH(int, opening);
    QFETCH(QList<int>, steps);

    SettingsRecord settings = Stored();
    (swatch == "shpReceive" ? settings.iColorRxHigh : settings.iColorTxHigh) = opening;
    DeriveColorIndices(settings);
    Fixture fixture(settings);
    const QByteArray name = swatch.toLatin1();
    // Clicking one swatch must leave the other's colour as it was.
    const char* other = swatch == "shpReceive" ? "shpTransmit" : "shpReceive";
    const QColor otherColor = fixture.Swatch(other);

    QList<int> seen;
    for (int i = 0; i < steps.size(); ++i) {
        fixture.ClickSwatch(name.constData());
        const QColor shown = fixture.Swatch(name.constData());
        // Repacks the shown colour into the same layout as the constants. Pure red gives 255,
        // matching Red.
        seen << (shown.red() | shown.green() << 8 | shown.blue() << 16);
    }
    QCOMPARE(seen, steps);
    QCOMPARE(fixture.Swatch(other), otherColor);
    // Nothing reaches the record before Save.
    QCOMPARE(fixture.Settings, settings);
}

void TestTBSettings::SaveWritesExactlyTheChanges_data()
{
    QTest::addColumn<SettingsRecord>("opening");
    QTest::addColumn<Action>("action");
    QTest::addColumn<Change>("change");

    // Each row gives an opening record, an action on the dialog and the edit expected in the
    // record after Save. Every other field must stay as opened.
    const SettingsRecord stored = Stored();
    const Change none = [](SettingsRecord&) {};
    QTest::newRow("no change") << stored << Action([](Fixture&) {}) << none;
    QTest::newRow("start off") << stored << Action([](Fixture& f) { f.Check("chkStart")->setChecked(false); })
                               << Change([](SettingsRecord& s) { s.StartWithWin = 0; });
    QTest::newRow("tray and on top") << stored << Action([](Fixture& f) {
        f.Check("chkTray")->setChecked(true);
        f.Check("chkAlwaysOnTop")->setChecked(true);
    }) << Change([](SettingsRecord& s) {
        s.Minimised = 1;
        s.OnTop = 1;
    });
    SettingsRecord odd = stored;
    odd.OnTop = 2;
    odd.ChkUpdate = 9;
    // OnTop 2 shows unchecked and ChkUpdate 9 shows as row 1. Neither is overwritten when their
    // controls are left alone.
    QTest::newRow("flag 2 and unknown frequency kept") << odd << Action([](Fixture&) {}) << none;
    // Download indices count from 1: Red is 1, Green 2, Yellow 3. Two clicks from Red give Yellow,
    // index 3, together with Yellow's own low colour.
    QTest::newRow("download twice") << stored << Action([](Fixture& f) { f.ClickSwatch("shpReceive", 2); })
                                    << Change([](SettingsRecord& s) {
                                           s.iColorRxHigh = Yellow;
                                           s.iColorRxLow = 32896;
                                           s.RxColorIndex = 3;
                                       });
    // In upload's order Green is 1 and Red is 2. One click from Green stores Red with index 2 and
    // Red's low colour 128, as Stored uses.
    QTest::newRow("upload once") << stored << Action([](Fixture& f) { f.ClickSwatch("shpTransmit"); })
                                 << Change([](SettingsRecord& s) {
                                        s.iColorTxHigh = Red;
                                        s.iColorTxLow = 128;
                                        s.TxColorIndex = 2;
                                    });
    // Six clicks bring each swatch back to its opening colour, so the record stays unchanged.
    QTest::newRow("six clicks each") << stored << Action([](Fixture& f) {
        f.ClickSwatch("shpReceive", 6);
        f.ClickSwatch("shpTransmit", 6);
    }) << none;
    // The stored next check is three days after today. Monthly leaves that date as it is.
    QTest::newRow("monthly keeps a nearer date")
        << stored << Action([](Fixture& f) { f.Frequency()->setCurrentIndex(2); })
        << Change([](SettingsRecord& s) { s.ChkUpdate = 2; });
    // Daily moves the next check from three days off to one day after today.
    QTest::newRow("daily brings the date near")
        << stored << Action([](Fixture& f) { f.Frequency()->setCurrentIndex(0); }) << Change([](SettingsRecord& s) {
               s.ChkUpdate = 0;
               s.NextChkUpdate = Today.addDays(1);
           });
    // Never changes only the frequency and leaves the date.
    QTest::newRow("never") << stored << Action([](Fixture& f) { f.Frequency()->setCurrentIndex(3); })
                           << Change([](SettingsRecord& s) { s.ChkUpdate = 3; });
    QTest::newRow("slider") << stored << Action([](Fixture& f) { f.Slider()->setValue(65); })
                            << Change([](SettingsRecord& s) { s.Transparancy = 65; });
    QTest::newRow("quota from the 31st") << stored
                                         << Action([](Fixture& f) { f.QuotaStartDay()->setCurrentText("31"); })
                                         << Change([](SettingsRecord& s) { s.QuotaStartDay = 31; });
    // A stored 45 is shown as 1 but kept on Save unless a day is chosen.
    SettingsRecord outside = stored;
    outside.QuotaStartDay = 45;
    QTest::newRow("quota start day outside 1 to 31 kept") << outside << Action([](Fixture&) {}) << none;
    QTest::newRow("quota start day outside 1 to 31 replaced by a choice")
        << outside << Action([](Fixture& f) { f.QuotaStartDay()->setCurrentText("2"); })
        << Change([](SettingsRecord& s) { s.QuotaStartDay = 2; });
}

void TestTBSettings::SaveWritesExactlyTheChanges()
{
    QFETCH(SettingsRecord, opening);
    QFETCH(Action, action);
    QFETCH(Change, change);

    Fixture fixture(opening);
    action(fixture);
    fixture.Click("btnSave");

    // Save accepts the dialog. The whole record is then compared with the opening record plus the
    // row's edit.
    QCOMPARE(fixture.Dialog.result(), int(QDialog::Accepted));
    SettingsRecord expected = opening;
    change(expected);
    QCOMPARE(fixture.Settings, expected);
}

void TestTBSettings::SliderAppliesAtOnceAndCancelRestores_data()
{
    // positions are slider values set in order. applied is what the apply callback must receive,
    // in order.
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QList<int>>("applied");

    // Each move applies at once, and cancelling applies the stored 20 again.
    QTest::newRow("moved") << QList<int>{40, 100} << QList<int>{40, 100, 20};
    // Ending on the stored 20 means cancelling needs no extra restore.
    QTest::newRow("moved back") << QList<int>{0, 20} << QList<int>{0, 20};
    QTest::newRow("not moved") << QList<int>{} << QList<int>{};
}

void TestTBSettings::SliderAppliesAtOnceAndCancelRestores()
{
    QFETCH(QList<int>, positions);
    QFETCH(QList<int>, applied);

    // Runs once with the Cancel button and once with Escape. Both must reject and discard.
    for (const bool escape : {false, true}) {
        Fixture fixture(Stored());
        fixture.Dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.Dialog));
        fixture.Click("btnVisual");
        for (int position : positions)
            fixture.Slider()->setValue(position);
        // Other controls change too, to show that cancelling drops every edit, not only the
        // transparency.
        fixture.Check("chkStart")->setChecked(false);
        fixture.QuotaStartDay()->setCurrentText("15");
        fixture.ClickSwatch("shpReceive");
        if (escape)
            QTest::keyClick(&fixture.Dialog, Qt::Key_Escape);
        else
            fixture.Click("btnCancel");

        QCOMPARE(fixture.Dialog.result(), int(QDialog::Rejected));
        QCOMPARE(fixture.Applied, applied);
        QCOMPARE(fixture.Settings, Stored());
    }
}

// Each press calls the check callback once, keeps the dialog open and leaves the record untouched.
void TestTBSettings::CheckNowAsksForTheCheck()
{
    Fixture fixture(Stored());
    fixture.Dialog.show();
    fixture.Click("btnCheckNow");
    fixture.Click("btnCheckNow");
    QCOMPARE(fixture.Checks, 2);
    QVERIFY(fixture.Dialog.isVisible());
    QCOMPARE(fixture.Settings, Stored());
}

void TestTBSettings::PageButtonsSwitchPages()
{
    Fixture fixture(Stored());
    fixture.Click("btnVisual");
    QCOMPARE(fixture.Dialog.CurrentPage(), int(TfmTBSettings::VisualPage));
    // The two page buttons act as a pair: only the current page's button is checked.
    QVERIFY(fixture.Child<QPushButton>("btnVisual")->isChecked());
    QVERIFY(!fixture.Child<QPushButton>("btnSettings")->isChecked());
    fixture.Click("btnSettings");
    QCOMPARE(fixture.Dialog.CurrentPage(), int(TfmTBSettings::SettingsPage));
}

void TestTBSettings::BorderlessCentredAndHandPointer()
{
    Fixture fixture(Stored());
    QVERIFY(fixture.Dialog.windowFlags() & Qt::FramelessWindowHint);
    // The dialog is 530 by 387 and is centred on the primary screen's available area, within a
    // pixel either way.
    QCOMPARE(fixture.Dialog.size(), QSize(530, 387));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // An odd height cannot sit exactly in the middle.
    const QPoint off = fixture.Dialog.geometry().center() - screen.center();
    QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
    // Every clickable part, the draggable title picture included, shows the pointing hand.
    for (const char* name :
         {"imgBarTop", "btnSettings", "btnVisual", "btnSave", "btnCancel", "btnCheckNow", "shpTransmit", "shpReceive"})
        QCOMPARE(fixture.Child<QWidget>(name)->cursor().shape(), Qt::PointingHandCursor);
}

void TestTBSettings::FrameFollowsTheLayout_data()
{
    // place is the widget's rectangle in dialog coordinates. When parent is not empty, the direct
    // parent's name and the rectangle within it are checked too.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // in the dialog
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("inParent");

    // The base panel's 1-pixel border holds the title picture and the bottom bar.
    QTest::newRow("title bar") << "imgBarTop" << QRect(1, 1, 528, 29) << QString() << QRect();
    // The title picture sits at (1, 1), so the caption's (10, 7) within it lands at (11, 8) in the
    // dialog.
    QTest::newRow("caption") << "lblCaption" << QRect(11, 8, 508, 16) << "imgBarTop" << QRect(10, 7, 508, 16);
    QTest::newRow("bar along the title's bottom") << "barTitle" << QRect(1, 27, 528, 3) << QString() << QRect();
    QTest::newRow("page button Settings") << "btnSettings" << QRect(14, 43, 120, 108) << QString() << QRect();
    QTest::newRow("page button Visual") << "btnVisual" << QRect(14, 157, 120, 108) << QString() << QRect();
    QTest::newRow("page area") << "pgcPages" << QRect(148, 37, 375, 311) << QString() << QRect();
    QTest::newRow("bottom bar") << "pnlBottom" << QRect(1, 354, 528, 32) << QString() << QRect();
    // The bottom bar sits at (1, 354), so Save's (176, 3) within it lands at (177, 357).
    QTest::newRow("Save") << "btnSave" << QRect(177, 357, 85, 25) << "pnlBottom" << QRect(176, 3, 85, 25);
    QTest::newRow("Cancel") << "btnCancel" << QRect(271, 357, 85, 25) << "pnlBottom" << QRect(270, 3, 85, 25);
}

void TestTBSettings::FrameFollowsTheLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, parent);
    QFETCH(QRect, inParent);

    Fixture fixture(Stored());
    const QWidget* widget = fixture.Child<QWidget>(name.toLatin1().constData());
    // Mapping the origin into the dialog gives the same coordinates however deeply the widget is
    // nested.
    QCOMPARE(QRect(widget->mapTo(&fixture.Dialog, QPoint(0, 0)), widget->size()), place);
    if (!parent.isEmpty()) {
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), inParent);
    }
}

void TestTBSettings::TitleAndBottomBarColours()
{
    Fixture fixture(Stored());
    fixture.Dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Dialog));

    const auto* caption = fixture.Child<QLabel>("lblCaption");
    QCOMPARE(caption->text(), QStringLiteral("Tallybird Settings"));
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
    // Nine points on a 96-dot screen.
    QCOMPARE(caption->font().pixelSize(), 12);
    QVERIFY(!caption->font().bold());
    // Presses on the caption and the bar reach the title picture, which moves the dialog.
    QVERIFY(caption->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(fixture.Child<QWidget>("barTitle")->testAttribute(Qt::WA_TransparentForMouseEvents));

    const QImage face = fixture.Dialog.grab().toImage();
    // barTitle covers rows 27 to 29. All three must be the bar's dark red, and row 26 above them
    // must not.
    for (int y : {27, 28, 29})
        QCOMPARE(face.pixelColor(264, y), QColor(0x5E, 0x00, 0x00));
    QVERIFY(face.pixelColor(264, 26) != QColor(0x5E, 0x00, 0x00));
    // (100, 370) lies inside the bottom bar, which spans rows 354 to 385. (0, 370) lies on the
    // dialog's one-pixel border.
    QCOMPARE(face.pixelColor(100, 370), QColor(0x33, 0x33, 0x33));
    QCOMPARE(face.pixelColor(0, 370), QColor(0x3C, 0x41, 0x48));
}

void TestTBSettings::TextsShownWhole()
{
    Fixture fixture(Stored());
    fixture.Dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Dialog));

    QStringList texts;
    for (const char* page : {"btnSettings", "btnVisual"}) {
        fixture.Click(page);
        QCOMPARE(ClippedLabels(fixture.Dialog), QStringList());
        // Hidden widgets are skipped, so each pass checks only the controls of the page just
        // opened.
        for (const QWidget* widget : fixture.Dialog.findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            // Every control inside its page, so none is cut off at the page's edge.
            const QWidget* pageWidget =
                fixture.Child<QWidget>(page == QByteArray("btnSettings") ? "tsSettings" : "tsVisual");
            if (pageWidget->isAncestorOf(widget)) {
                const QRect inPage(widget->mapTo(pageWidget, QPoint(0, 0)), widget->size());
                QVERIFY2(pageWidget->rect().contains(inPage), qPrintable(widget->objectName()));
                // Nor at the edge of the group it sits in.
                QVERIFY2(widget->parentWidget()->rect().contains(widget->geometry()), qPrintable(widget->objectName()));
            }
            if (const auto* label = qobject_cast<const QLabel*>(widget))
                texts << label->text();
            if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
                texts << box->text();
                // A check box narrower than its size hint would cut off its text.
                QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
            }
        }
    }
    // Each expected text must be found on one of the two pages; other texts may appear as well.
    const QStringList expected{
        "Settings",
        "Choose your preferences below.  Tallybird will use these settings each time you run the program.",
        "Start Tallybird when I log in",
        "Start minimised in system tray",
        "Always appear on top of other windows",
        "Monthly quota starts",
        "on day",
        "Automatic Update",
        "Tallybird can check for updates automatically. Choose your update preference below.",
        "Check for updates:",
        "Visual Settings",
        "Tallybird can make use of the transparant window options of your desktop. Use the slider bar below to set "
        "the desired level of transparancy. ",
        "Tallybird Main Window Transparency",
        "No Transparancy",
        "Full Transparancy",
        "Graph Color",
        "You can change the color used to display upload and download graph visuals and numeric values by clicking "
        "on the upload and download color boxes below.",
        "Upload",
        "Download",
    };
    for (const QString& text : expected)
        QVERIFY2(texts.contains(text), qPrintable(text));
}

// The quota's start day sits where the check boxes' texts leave room: no part of it on a check
// box, whose whole row a click would otherwise reach.
void TestTBSettings::QuotaStartDayBesideTheCheckBoxes()
{
    Fixture fixture(Stored());
    fixture.Dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Dialog));

    // Gives a widget's rectangle in dialog coordinates, so controls in different groups can be
    // compared.
    const auto place = [&](const char* name) {
        const QWidget* widget = fixture.Child<QWidget>(name);
        return QRect(widget->mapTo(&fixture.Dialog, QPoint(0, 0)), widget->size());
    };
    // The three quota parts must be visible and must not overlap any of the three check boxes.
    for (const char* part : {"lblQuotaStarts", "lblQuotaStartDay", "cmbQuotaStartDay"}) {
        QVERIFY2(fixture.Child<QWidget>(part)->isVisible(), part);
        for (const char* box : {"chkStart", "chkTray", "chkAlwaysOnTop"})
            QVERIFY2(!place(part).intersects(place(box)), qPrintable(QStringLiteral("%1 on %2").arg(part, box)));
    }
    // The list level with its label, which reads on the second row.
    QCOMPARE(place("cmbQuotaStartDay").center().y(), place("lblQuotaStartDay").center().y());
    // The second row is chkTray's row.
    QCOMPARE(place("lblQuotaStartDay").center().y(), place("chkTray").center().y());
    // Screen readers get both label texts joined as one name for the list.
    QCOMPARE(fixture.QuotaStartDay()->accessibleName(), QStringLiteral("Monthly quota starts on day"));
}

// QTEST_MAIN provides a main with a QApplication for the dialog. The moc include is needed for the
// Q_OBJECT class in this file.
QTEST_MAIN(TestTBSettings)
#include "TestTBSettings.moc"
