// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBSettings.h"

#include "PagedDialog.h"
#include "SkinWidgets.h"
#include "UpdateCheck.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

const QString DialogTitle = QStringLiteral("Tallybird Settings");

// The frame to the pixel: a 29-pixel title with its caption at (10, 7), the page buttons in the left
// column, the page area beside them, and Save and Cancel on the bar along the bottom.
PagedDialogGeometry FrameGeometry()
{
    PagedDialogGeometry geometry;
    geometry.TitleHeight = 29;
    geometry.CaptionAt = QPoint(10, 7);
    geometry.Side = QRect(8, 37, 133, 311);
    geometry.PageButton = QRect(6, 6, 120, 108);
    geometry.PageButtonStep = 114;
    geometry.Pages = QRect(148, 37, 375, 311);
    geometry.BottomBarHeight = 32;
    geometry.Save = QRect(176, 3, 85, 25);
    geometry.Cancel = QRect(270, 3, 85, 25);
    return geometry;
}

// The start day's 31 days drop down as a scrolled list, not a menu taller than the dialog, its
// scroll bar in the dialogs' dark look.
// clang-format off
const QString StyleSheet = QStringLiteral(
    "QCheckBox { color: #E0E0E0; font-family: 'DejaVu Sans'; font-size: 11px; spacing: 6px; }"
    "QComboBox#cmbQuotaStartDay { combobox-popup: 0; }"
    "#cmbQuotaStartDay QScrollBar:vertical { background: #191919; border: none; margin: 0; width: 10px; }"
    "#cmbQuotaStartDay QScrollBar::handle:vertical { background: #3C4148; border-radius: 3px; margin: 2px;"
    " min-height: 18px; }"
    "#cmbQuotaStartDay QScrollBar::add-line:vertical, #cmbQuotaStartDay QScrollBar::sub-line:vertical"
    " { height: 0; border: none; }"
    "#cmbQuotaStartDay QScrollBar::add-page:vertical, #cmbQuotaStartDay QScrollBar::sub-page:vertical"
    " { background: none; }");
// clang-format on

QCheckBox* CheckBox(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(objectName);
    box->setCursor(Qt::PointingHandCursor);
    ApplyDarkPalette(box);
    return box;
}

// The start day the list shows: the quota counts a day outside 1 to 31 as 1.
int QuotaStartDayShown(int stored)
{
    return stored >= 1 && stored <= 31 ? stored : 1;
}

// Only a changed tick is written, so a flag stored as neither 0 nor 1 survives a Save.
void SetFlag(int& flag, bool ticked)
{
    if ((flag == 1) != ticked)
        flag = ticked ? 1 : 0;
}

} // namespace

TfmTBSettings::TfmTBSettings(SettingsRecord& settings, const QDate& today, std::function<void()> applyTransparency,
                             std::function<void()> checkNowForUpdate, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), Prefs(settings), Today(today),
      ApplyTransparency(std::move(applyTransparency)), CheckNowForUpdate(std::move(checkNowForUpdate))
{
    setObjectName(QStringLiteral("fmTBSettings"));
    setWindowTitle(DialogTitle);
    setFixedSize(DialogWidth, DialogHeight);
    CreateControls();
    FormCreate();
    CentreOnScreen(*this);
}

TfmTBSettings::~TfmTBSettings() = default;

void TfmTBSettings::CreateControls()
{
    setStyleSheet(StyleSheet);
    Frame = std::make_unique<PagedDialogFrame>(
        *this, DialogTitle,
        QList<PagedDialogFrame::PageButton>{{QStringLiteral("btnSettings"), QStringLiteral("Settings")},
                                            {QStringLiteral("btnVisual"), QStringLiteral("Visual")}},
        FrameGeometry());
    CreateSettingsPage();
    CreateVisualPage();
    connect(Frame->Save, &QPushButton::clicked, this, &TfmTBSettings::btnSaveClick);
}

void TfmTBSettings::CreateSettingsPage()
{
    QVBoxLayout* layout = Frame->AddPage(QStringLiteral("tsSettings"));
    QWidget* page = layout->parentWidget();

    QVBoxLayout* start = AddDialogSection(
        layout, QStringLiteral("tsSettings"), QStringLiteral("Settings"),
        QStringLiteral("Choose your preferences below.  Tallybird will use these settings each time you run the "
                       "program."));
    start->setSpacing(4);
    chkStart = CheckBox(page, QStringLiteral("chkStart"), QStringLiteral("Start Tallybird when I log in"));
    chkTray = CheckBox(page, QStringLiteral("chkTray"), QStringLiteral("Start minimised in system tray"));
    chkAlwaysOnTop =
        CheckBox(page, QStringLiteral("chkAlwaysOnTop"), QStringLiteral("Always appear on top of other windows"));
    // The monthly quota's start day at the right of the rows, where their texts leave room: the
    // sentence's first part on the first row, the rest with the list on the second, the list
    // reaching down beside the third row's shorter text. The check boxes take only their texts'
    // width, so a click beside them is not theirs.
    auto* rows = new QGridLayout;
    rows->setVerticalSpacing(start->spacing());
    rows->setHorizontalSpacing(6);
    rows->addWidget(chkStart, 0, 0, Qt::AlignLeft);
    rows->addWidget(chkTray, 1, 0, Qt::AlignLeft);
    rows->addWidget(chkAlwaysOnTop, 2, 0, 1, 2, Qt::AlignLeft);
    rows->setColumnStretch(0, 1);
    const QString startDayTip = QStringLiteral("The day of the month on which the monthly quota's period begins; in a "
                                               "shorter month, that month's last day.");
    QLabel* starts =
        DialogLabel(page, QStringLiteral("lblQuotaStarts"), QStringLiteral("Monthly quota starts"), "field");
    QLabel* onDay = DialogLabel(page, QStringLiteral("lblQuotaStartDay"), QStringLiteral("on day"), "field");
    cmbQuotaStartDay = new QComboBox(page);
    cmbQuotaStartDay->setObjectName(QStringLiteral("cmbQuotaStartDay"));
    for (int day = 1; day <= 31; ++day)
        cmbQuotaStartDay->addItem(QString::number(day));
    cmbQuotaStartDay->setCursor(Qt::PointingHandCursor);
    cmbQuotaStartDay->setMaxVisibleItems(10);
    cmbQuotaStartDay->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QWidget* part : std::initializer_list<QWidget*>{starts, onDay, cmbQuotaStartDay})
        part->setToolTip(startDayTip);
    cmbQuotaStartDay->setAccessibleName(QStringLiteral("Monthly quota starts on day"));
    rows->addWidget(starts, 0, 1, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    rows->addWidget(onDay, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    // Centred on the three rows is centred on the second: level with its label.
    rows->addWidget(cmbQuotaStartDay, 0, 2, 3, 1, Qt::AlignVCenter);
    start->addLayout(rows);

    QVBoxLayout* update = AddDialogSection(
        layout, QStringLiteral("tsUpdate"), QStringLiteral("Automatic Update"),
        QStringLiteral("Tallybird can check for updates automatically. Choose your update preference below."));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(DialogLabel(page, QStringLiteral("lblCheckUpdate"), QStringLiteral("Check for updates:"), "field"));
    cmbCheckUpdate = new QComboBox(page);
    cmbCheckUpdate->setObjectName(QStringLiteral("cmbCheckUpdate"));
    cmbCheckUpdate->addItems(UpdateFrequencyNames);
    cmbCheckUpdate->setCursor(Qt::PointingHandCursor);
    row->addWidget(cmbCheckUpdate);
    row->addStretch();
    update->addLayout(row);
    // On a line of its own: beside the list it would not fit the page's width.
    QPushButton* btnCheckNow =
        SkinButton(page, QStringLiteral("btnCheckNow"), QStringLiteral("Check Now for Update"), QRect(0, 0, 150, 25));
    btnCheckNow->setFixedSize(150, 25);
    btnCheckNow->setAutoDefault(false);
    connect(btnCheckNow, &QPushButton::clicked, this, [this] {
        if (CheckNowForUpdate)
            CheckNowForUpdate();
    });
    update->addWidget(btnCheckNow, 0, Qt::AlignLeft);
    layout->addStretch();
}

void TfmTBSettings::CreateVisualPage()
{
    QVBoxLayout* layout = Frame->AddPage(QStringLiteral("tsVisual"));
    QWidget* page = layout->parentWidget();

    QVBoxLayout* transparency = AddDialogSection(
        layout, QStringLiteral("tsVisual"), QStringLiteral("Visual Settings"),
        QStringLiteral("Tallybird can make use of the transparant window options of your desktop. Use the slider bar "
                       "below to set the desired level of transparancy. "),
        QStringLiteral("Tallybird Main Window Transparency"));
    transparency->setSpacing(2);
    trakTransparancy = new QSlider(Qt::Horizontal, page);
    trakTransparancy->setObjectName(QStringLiteral("trakTransparancy"));
    trakTransparancy->setRange(0, 100);
    trakTransparancy->setSingleStep(1);
    trakTransparancy->setTickInterval(5);
    trakTransparancy->setTickPosition(QSlider::TicksBelow);
    trakTransparancy->setCursor(Qt::PointingHandCursor);
    ApplyDarkPalette(trakTransparancy);
    transparency->addWidget(trakTransparancy);
    auto* ends = new QHBoxLayout;
    ends->addWidget(DialogLabel(page, QStringLiteral("lblNoTransparancy"), QStringLiteral("No Transparancy")));
    ends->addStretch();
    ends->addWidget(DialogLabel(page, QStringLiteral("lblFullTransparancy"), QStringLiteral("Full Transparancy")));
    transparency->addLayout(ends);

    QVBoxLayout* colors = AddDialogSection(
        layout, QStringLiteral("tsGraphColor"), QStringLiteral("Graph Color"),
        QStringLiteral("You can change the color used to display upload and download graph visuals and numeric values "
                       "by clicking on the upload and download color boxes below."));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    shpTransmit = new ColorSwatch(page, [this] { StepSwatch(Direction::Upload); });
    shpTransmit->setObjectName(QStringLiteral("shpTransmit"));
    shpReceive = new ColorSwatch(page, [this] { StepSwatch(Direction::Download); });
    shpReceive->setObjectName(QStringLiteral("shpReceive"));
    row->addStretch();
    for (auto [swatch, text] : {std::pair{shpTransmit, "Upload"}, std::pair{shpReceive, "Download"}}) {
        swatch->setFixedSize(48, 18);
        row->addWidget(
            DialogLabel(page, swatch->objectName() + QStringLiteral("Label"), QString::fromLatin1(text), "field"));
        row->addWidget(swatch);
        row->addSpacing(40);
    }
    row->addStretch();
    colors->addLayout(row);
    layout->addStretch();
}

void TfmTBSettings::FormCreate()
{
    Frame->ShowPage(SettingsPage);

    OpeningTransparancy = Prefs.Transparancy;
    trakTransparancy->setValue(Prefs.Transparancy);
    // Connected only now: opening shows the transparency, it does not apply it.
    connect(trakTransparancy, &QSlider::valueChanged, this, &TfmTBSettings::trakTransparancyChange);

    chkStart->setChecked(Prefs.StartWithWin == 1);
    chkAlwaysOnTop->setChecked(Prefs.OnTop == 1);
    chkTray->setChecked(Prefs.Minimised == 1);
    cmbCheckUpdate->setCurrentIndex(int(UpdateFrequencyOf(Prefs.ChkUpdate)));
    cmbQuotaStartDay->setCurrentIndex(QuotaStartDayShown(Prefs.QuotaStartDay) - 1);

    Pending = Prefs;
    shpTransmit->SetColor(FromColorRef(Pending.iColorTxHigh));
    shpReceive->SetColor(FromColorRef(Pending.iColorRxHigh));
}

int TfmTBSettings::CurrentPage() const
{
    return Frame->CurrentPage();
}

void TfmTBSettings::StepSwatch(Direction direction)
{
    StepColorScheme(Pending, direction);
    if (direction == Direction::Upload)
        shpTransmit->SetColor(FromColorRef(Pending.iColorTxHigh));
    else
        shpReceive->SetColor(FromColorRef(Pending.iColorRxHigh));
}

void TfmTBSettings::trakTransparancyChange(int position)
{
    Prefs.Transparancy = position;
    if (ApplyTransparency)
        ApplyTransparency();
}

void TfmTBSettings::btnSaveClick()
{
    SetFlag(Prefs.StartWithWin, chkStart->isChecked());
    SetFlag(Prefs.OnTop, chkAlwaysOnTop->isChecked());
    SetFlag(Prefs.Minimised, chkTray->isChecked());

    Prefs.iColorTxHigh = Pending.iColorTxHigh;
    Prefs.iColorTxLow = Pending.iColorTxLow;
    Prefs.iColorRxHigh = Pending.iColorRxHigh;
    Prefs.iColorRxLow = Pending.iColorRxLow;
    Prefs.TxColorIndex = Pending.TxColorIndex;
    Prefs.RxColorIndex = Pending.RxColorIndex;

    // A start day outside 1 to 31 shows as 1, as it counts; it too is replaced only by a choice.
    if (const int day = cmbQuotaStartDay->currentIndex() + 1; day != QuotaStartDayShown(Prefs.QuotaStartDay))
        Prefs.QuotaStartDay = day;

    // An unknown stored value shows as Weekly; it is replaced only by a choice the user made.
    const int frequency = cmbCheckUpdate->currentIndex();
    if (frequency != int(UpdateFrequencyOf(Prefs.ChkUpdate))) {
        Prefs.ChkUpdate = frequency;
        Prefs.NextChkUpdate = NextCheckAfterChoice(frequency, Prefs.NextChkUpdate, Today);
    }
    accept();
}

void TfmTBSettings::reject()
{
    if (Prefs.Transparancy != OpeningTransparancy) {
        Prefs.Transparancy = OpeningTransparancy;
        if (ApplyTransparency)
            ApplyTransparency();
    }
    QDialog::reject();
}
