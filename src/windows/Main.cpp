// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main.h"

#include "AdapterSelection.h"
#include "ColorSchemes.h"
#include "Environment.h"
#include "Globals.h"
#include "GradientLabel.h"
#include "ImageView.h"
#include "SafeWrite.h"
#include "SessionRecorder.h"
#include "SkinArt.h"
#include "SkinWidgets.h"
#include "TBAdapters.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>

namespace {

const QColor BasePanelColor(0x3B, 0x3B, 0x3B);
const QColor DetailPanelColor(0x1D, 0x1D, 0x1D);
const QColor ButtonBarColor(0x33, 0x33, 0x33);
const QColor DisplayAreaColor(0x19, 0x19, 0x19);
const QColor CaptionColor(0x8A, 0x8A, 0x8A);
const QColor LimitBarFill(0x2A, 0x2A, 0x2A);
constexpr QSize GraphViewSize(231, 43);
constexpr QSize LimitImageSize(300, 25);
constexpr QSize LimitViewSize(125, 14);

const QString ExitQuestion = QStringLiteral("This will exit Tallybird. Proceed?");

QWidget* ColoredPanel(QWidget* parent, const QRect& geometry, const QColor& color)
{
    auto* panel = new QWidget(parent);
    panel->setGeometry(geometry);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, color);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    return panel;
}

QLabel* Label(QWidget* parent, const QString& objectName, const QRect& geometry, int pixelSize, bool bold,
              const QColor& color)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setGeometry(geometry);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The main window's buttons take no focus: it has no keyboard use, and a focus frame would
// spoil the skin.
QPushButton* Button(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry)
{
    QPushButton* button = SkinButton(parent, objectName, text, geometry);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void SetTextColor(QLabel* label, const QColor& color)
{
    if (label->palette().color(QPalette::WindowText) == color)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void SetText(QLabel* label, const QString& text, const QColor& color)
{
    label->setText(text);
    SetTextColor(label, color);
}

} // namespace

TfmMain::TfmMain(Environment& environment, QWidget* parent)
    : QWidget(parent), Env(environment),
      Store(environment.DataFolder(), environment.AutostartFolder(), environment.ExecutablePath()),
      Counter([this](const QString& text) { PostTickerMessage(text); }), Fader(QSize(221, 79)),
      Log(environment.DataFolder()), Recorder(Log, Statistics, Tick),
      Quota([this](const QString& text) { PostTickerMessage(text); }), SessionRows(Log)
{
    tmrSecTimer.setInterval(1000);
    connect(&tmrSecTimer, &QTimer::timeout, this, &TfmMain::tmrSecTimerTimer);
    tmrAnim.setInterval(200);
    connect(&tmrAnim, &QTimer::timeout, this, &TfmMain::tmrAnimTimer);
    FormCreate();
}

TfmMain::~TfmMain()
{
    Env.Tray().SetContextMenu(nullptr);
    Env.Tray().SetVisible(false);
}

void TfmMain::FormCreate()
{
    setFixedSize(WindowWidth, WindowHeight);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, WindowWidth, WindowHeight), 10, 10);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    move(DefaultPosition);

    if (QString error; !CreateFolder(Env.DataFolder(), &error))
        StartupProblems << QStringLiteral("The data folder cannot be created: ") + error;

    bool loaded = false;
    StartupStep(QStringLiteral("The settings could not be read"), [&] { loaded = Store.LoadSettings(Prefs); });
    if (!loaded)
        SettingsStore::ApplyDefaultSettings(Prefs, Env.Now().date());

    IsOnline = Env.IsOnline();

    RxHistoryImage = QImage(GraphViewSize, QImage::Format_RGB32);
    RxHistoryImage.fill(Qt::black);
    TxHistoryImage = QImage(GraphViewSize, QImage::Format_RGB32);
    TxHistoryImage.fill(Qt::black);
    TxLimit = QImage(LimitImageSize, QImage::Format_RGB32);
    TxLimit.fill(LimitBarFill);
    RxLimit = QImage(LimitImageSize, QImage::Format_RGB32);
    RxLimit.fill(LimitBarFill);

    CreateControls();
    ShownPanel = PanelTime;
    ShowInitialPanel();

    setWindowTitle(QStringLiteral(" Tallybird"));
    Env.Tray().SetToolTip(ProgramName);
    SetTrayIconImage(1);
    Env.Tray().SetContextMenu(PopupMenu);
    connect(&Env.Tray(), &NotificationArea::Activated, this, &TfmMain::ToggleMainWindow);

    StartupInit();
    RestoreWindowPosition();
    ApplyWindowStyle();
    UpdateTrayIcon();
    ExitRequested = false;
    FillSessionList();
    StartAnimation();
}

void TfmMain::StartupInit()
{
    Ticks = TickSchedule();
    Tick = TickDeltas();
    lstAvailAdapters.clear();
    SyncAdapterNames(lstAvailAdapters, Sampler);
    StartupStep(QStringLiteral("The session log could not be read"), [this] {
        if (const QString aside = Log.LoadLog(); !aside.isEmpty())
            StartupProblems << QStringLiteral("The session log %1 is larger than any real log can be. It was kept as "
                                              "%2, and a new log was begun.")
                                   .arg(QDir::toNativeSeparators(Log.FilePath()), QDir::toNativeSeparators(aside));
    });
    if (!Recorder.Logging())
        StartupStep(QStringLiteral("The session could not be written to the log"),
                    [this] { Recorder.StartSession(Env.Now()); });
    btnVersion->setText(QStringLiteral("version ") + ProgramVersion);
    StartupStep(QStringLiteral("The quota could not be read"), [this] {
        Quota.LoadQuotaFile(QuotaFilePath());
        RefreshQuota();
    });
    ApplyRxColor();
    ApplyTxColor();
    DeriveColorIndices(Prefs);
}

void TfmMain::CreateControls()
{
    setStyleSheet(QStringLiteral(
        "QPushButton { color: #D0D0D0; background: #2B2B2B; border: 1px solid #3C4148; border-radius: 3px;"
        " font-family: 'DejaVu Sans'; font-size: 10px; }"
        "QPushButton:hover { background: #3A3A3A; color: #FFFFFF; }"
        "QPushButton:pressed { background: #1E1E1E; }"));

    QWidget* base = ColoredPanel(this, QRect(1, 0, 393, 566), BasePanelColor);
    CreateTopPanel(base);
    CreateUpperDetailPanel(base);
    CreateLowerDetailPanel(base);
    CreateSessionList(base);
    CreateButtonBars(base);

    PopupMenu = new QMenu(this);
    PopupMenu->addAction(QStringLiteral("Show/Hide"), this, &TfmMain::ToggleMainWindow);
    PopupMenu->addSeparator();
    PopupMenu->addAction(QStringLiteral("E&xit"), this, &TfmMain::itemExitClick);
}

void TfmMain::CreateTopPanel(QWidget* base)
{
    auto* skin = new DragPicture(base);
    skin->setObjectName(QStringLiteral("imgSkin"));
    skin->setGeometry(0, 0, 392, 130);
    skin->SetPicture(SkinArt::SkinPicture(skin->size()));
    btnVersion = Label(skin, QStringLiteral("btnVersion"), QRect(262, 98, 110, 16), 10, false, CaptionColor);
    btnVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPushButton* btnMinimise = Button(skin, QStringLiteral("btnMinimise"), QStringLiteral("_"), QRect(334, 8, 22, 18));
    btnMinimise->setToolTip(QStringLiteral("Hide to the notification area"));
    connect(btnMinimise, &QPushButton::clicked, this, &TfmMain::ToggleMainWindow);
    QPushButton* btnClose = Button(skin, QStringLiteral("btnClose"), QStringLiteral("X"), QRect(360, 8, 22, 18));
    btnClose->setToolTip(QStringLiteral("Exit Tallybird"));
    connect(btnClose, &QPushButton::clicked, this, &TfmMain::btnCloseClick);

    pnlDigiBase = ColoredPanel(skin, QRect(15, 41, 221, 79), DisplayAreaColor);
    pnlDigiBase->setObjectName(QStringLiteral("pnlDigiBase"));
    CreateDisplayPanels();
}

void TfmMain::CreateDisplayPanels()
{
    auto panelWithBackground = [this](const QString& name, const QString& title) {
        QWidget* panel = ColoredPanel(pnlDigiBase, QRect(0, 0, 274, 79), DisplayAreaColor);
        panel->setObjectName(name);
        auto* background = new QLabel(panel);
        background->setGeometry(0, 0, 221, 78);
        background->setPixmap(QPixmap::fromImage(SkinArt::PanelBackground()));
        Label(panel, name + QStringLiteral("Title"), QRect(8, 4, 150, 14), 10, false, CaptionColor)->setText(title);
        panel->hide();
        return panel;
    };
    const QColor bright(0xE0, 0xE0, 0xE0);

    pnlTime = panelWithBackground(QStringLiteral("pnlTime"), QStringLiteral("Online Time"));
    lblDuration = Label(pnlTime, QStringLiteral("lblDuration"), QRect(8, 17, 150, 24), 19, true, bright);
    lblDuration->setText(QStringLiteral("00:00:00"));
    Label(pnlTime, QStringLiteral("lblTimeCaption"), QRect(8, 42, 150, 14), 10, false, CaptionColor)
        ->setText(QStringLiteral("System Time"));
    lblTime = Label(pnlTime, QStringLiteral("lblTime"), QRect(8, 54, 150, 20), 15, true, bright);
    QPushButton* btnResetTime =
        Button(pnlTime, QStringLiteral("btnResetTime"), QStringLiteral("Reset"), QRect(164, 21, 48, 17));
    connect(btnResetTime, &QPushButton::clicked, this, &TfmMain::btnResetTimeClick);

    pnlTotals = panelWithBackground(QStringLiteral("pnlTotals"), QStringLiteral("Total Download"));
    lblTotalRx = Label(pnlTotals, QStringLiteral("lblTotalRx"), QRect(8, 17, 120, 20), 15, true, Qt::white);
    Label(pnlTotals, QStringLiteral("lblTotalTxCaption"), QRect(8, 41, 120, 14), 10, false, CaptionColor)
        ->setText(QStringLiteral("Total Upload"));
    lblTotalTx = Label(pnlTotals, QStringLiteral("lblTotalTx"), QRect(8, 54, 120, 20), 15, true, Qt::white);
    QPushButton* btnResetTotalRx =
        Button(pnlTotals, QStringLiteral("btnResetTotalRx"), QStringLiteral("Reset"), QRect(128, 19, 40, 17));
    connect(btnResetTotalRx, &QPushButton::clicked, this, &TfmMain::btnResetTotalRxClick);
    QPushButton* btnTotalRxColor =
        Button(pnlTotals, QStringLiteral("btnTotalRxColor"), QStringLiteral("Color"), QRect(172, 19, 42, 17));
    btnTotalRxColor->setToolTip(QStringLiteral("Change Download Color"));
    connect(btnTotalRxColor, &QPushButton::clicked, this, &TfmMain::btnRxColorClick);
    QPushButton* btnResetTotalTx =
        Button(pnlTotals, QStringLiteral("btnResetTotalTx"), QStringLiteral("Reset"), QRect(128, 56, 40, 17));
    connect(btnResetTotalTx, &QPushButton::clicked, this, &TfmMain::btnResetTotalTxClick);
    QPushButton* btnTotalTxColor =
        Button(pnlTotals, QStringLiteral("btnTotalTxColor"), QStringLiteral("Color"), QRect(172, 56, 42, 17));
    btnTotalTxColor->setToolTip(QStringLiteral("Change Upload Color"));
    connect(btnTotalTxColor, &QPushButton::clicked, this, &TfmMain::btnTxColorClick);

    pnlNetwork = panelWithBackground(QStringLiteral("pnlNetwork"), QStringLiteral("Network"));
    pnlQuota = panelWithBackground(QStringLiteral("pnlQuota"), QStringLiteral("Transfer Quota"));
    CreateQuotaPanel();

    pnlCounter = panelWithBackground(QStringLiteral("pnlCounter"), QStringLiteral("Transfer Counter"));
    lblCounterTotal = new GradientLabel(pnlCounter);
    lblCounterTotal->setObjectName(QStringLiteral("lblCounterTotal"));
    lblCounterTotal->setGeometry(8, 18, 205, 28);
    QFont counterFont(QStringLiteral("DejaVu Sans"));
    counterFont.setPixelSize(22);
    counterFont.setBold(true);
    lblCounterTotal->setFont(counterFont);
    Label(pnlCounter, QStringLiteral("lblCounterStartCaption"), QRect(8, 46, 60, 12), 9, false, CaptionColor)
        ->setText(QStringLiteral("Started"));
    lblCounterStartTime =
        Label(pnlCounter, QStringLiteral("lblCounterStartTime"), QRect(60, 46, 150, 12), 9, false, bright);
    btnCounterState = Button(pnlCounter, QStringLiteral("btnCounterState"), QString(), QRect(8, 59, 100, 17));
    connect(btnCounterState, &QPushButton::clicked, this, &TfmMain::btnCounterStateClick);
    btnCounterUpDown = Button(pnlCounter, QStringLiteral("btnCounterUpDown"), QString(), QRect(112, 59, 100, 17));
    connect(btnCounterUpDown, &QPushButton::clicked, this, &TfmMain::btnCounterUpDownClick);
    ShowCounter();

    pnlFader = new ImageView(&Fader.Image(), pnlDigiBase);
    pnlFader->setObjectName(QStringLiteral("pnlFader"));
    pnlFader->setGeometry(0, 0, 221, 79);
    pnlFader->hide();
    connect(&Fader, &PanelFader::Changed, pnlFader, qOverload<>(&QWidget::update));
    connect(&Fader, &PanelFader::Completed, this, &TfmMain::PicShowFadeOutComplete);
}

void TfmMain::CreateQuotaPanel()
{
    const QColor bright(0xE0, 0xE0, 0xE0);
    lblQuota = Label(pnlQuota, QStringLiteral("lblQuota"), QRect(8, 18, 100, 22), 17, true, bright);
    QPushButton* btnQuotaUp =
        Button(pnlQuota, QStringLiteral("btnQuotaUp"), QStringLiteral("+"), QRect(110, 20, 19, 17));
    btnQuotaUp->setToolTip(QStringLiteral("Raise the allowance by 0.5 GB"));
    connect(btnQuotaUp, &QPushButton::clicked, this, &TfmMain::btnQuotaUpClick);
    QPushButton* btnQuotaDown =
        Button(pnlQuota, QStringLiteral("btnQuotaDown"), QStringLiteral("-"), QRect(132, 20, 19, 17));
    btnQuotaDown->setToolTip(QStringLiteral("Lower the allowance by 0.5 GB"));
    connect(btnQuotaDown, &QPushButton::clicked, this, &TfmMain::btnQuotaDownClick);
    btnQuotaPeriod = Button(pnlQuota, QStringLiteral("btnQuotaPeriod"), QString(), QRect(156, 20, 56, 17));
    connect(btnQuotaPeriod, &QPushButton::clicked, this, &TfmMain::btnQuotaPeriodMouseUp);
    Label(pnlQuota, QStringLiteral("lblQuotaUsedCaption"), QRect(8, 44, 60, 12), 9, false, CaptionColor)
        ->setText(QStringLiteral("Used"));
    lblQuotaUsed = Label(pnlQuota, QStringLiteral("lblQuotaUsed"), QRect(8, 56, 100, 18), 13, true, bright);
    btnQuotaOn = Button(pnlQuota, QStringLiteral("btnQuotaOn"), QString(), QRect(110, 56, 70, 17));
    btnQuotaOn->setCheckable(true);
    connect(btnQuotaOn, &QPushButton::clicked, this, &TfmMain::btnQuotaOnMouseUp);
    imgQuota = new QLabel(pnlQuota);
    imgQuota->setObjectName(QStringLiteral("imgQuota"));
    imgQuota->setGeometry(190, 50, 24, 24);
    imgQuota->setPixmap(QPixmap::fromImage(SkinArt::QuotaPicture()));

    pnlQuotaReached = ColoredPanel(pnlQuota, QRect(0, 0, 221, 79), QColor(0x2A, 0x05, 0x05));
    pnlQuotaReached->setObjectName(QStringLiteral("pnlQuotaReached"));
    Label(pnlQuotaReached, QStringLiteral("lblQuotaReached"), QRect(10, 8, 200, 18), 13, true, QColor(0xFF, 0x60, 0x60))
        ->setText(QStringLiteral("Transfer quota exceeded"));
    lblQuotaReachedValue =
        Label(pnlQuotaReached, QStringLiteral("lblQuotaReachedValue"), QRect(10, 30, 200, 18), 12, false, bright);
    QPushButton* btnQuotaReachedOK =
        Button(pnlQuotaReached, QStringLiteral("btnQuotaReachedOK"), QStringLiteral("OK"), QRect(160, 54, 50, 18));
    connect(btnQuotaReachedOK, &QPushButton::clicked, this, &TfmMain::btnQuotaReachedOKClick);
    pnlQuotaReached->hide();
}

void TfmMain::CreateSessionList(QWidget* base)
{
    QWidget* panel = ColoredPanel(base, QRect(0, 400, 392, 136), BasePanelColor);
    // The caption strip over the columns: dates and times left-aligned, the figures right-aligned
    // like the columns beneath them.
    const std::array<std::pair<const char*, QRect>, 5> captions{{{"Date", QRect(9, 3, 72, 14)},
                                                                 {"Time", QRect(85, 3, 68, 14)},
                                                                 {"Duration", QRect(153, 3, 68, 14)},
                                                                 {"Upload", QRect(225, 3, 68, 14)},
                                                                 {"Download", QRect(297, 3, 72, 14)}}};
    for (const auto& [caption, place] : captions) {
        QLabel* label =
            Label(panel, QStringLiteral("lblLogCaption") + QString::fromLatin1(caption), place, 10, true, CaptionColor);
        label->setText(QString::fromLatin1(caption));
        if (place.x() > 100)
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    lvLog = new QTreeView(panel);
    lvLog->setObjectName(QStringLiteral("lvLog"));
    lvLog->setGeometry(4, 19, 384, 114);
    lvLog->setModel(&SessionRows);
    lvLog->setHeaderHidden(true);
    lvLog->setRootIsDecorated(false);
    lvLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLog->setSelectionMode(QAbstractItemView::SingleSelection);
    lvLog->setUniformRowHeights(true);
    lvLog->setFocusPolicy(Qt::NoFocus);
    lvLog->setStyleSheet(QStringLiteral("QTreeView { background: #1D1D1D; color: #D0D0D0; border: 1px solid #3C4148;"
                                        " font-family: 'DejaVu Sans'; font-size: 10px; }"
                                        "QTreeView::item:selected { background: #5E0000; color: #FFFFFF; }"));
    // The columns leave room for the vertical scroll bar.
    lvLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvLog->header()->setStretchLastSection(false);
    const std::array<int, SessionListModel::ColumnCount> widths{76, 72, 72, 72, 74};
    for (int column = 0; column < SessionListModel::ColumnCount; ++column)
        lvLog->setColumnWidth(column, widths[column]);
}

void TfmMain::CreateUpperDetailPanel(QWidget* base)
{
    QWidget* upper = ColoredPanel(base, QRect(0, 152, 392, 112), DetailPanelColor);
    Label(upper, QStringLiteral("lblUploadCaption"), QRect(17, 12, 125, 14), 10, false, CaptionColor)
        ->setText(QStringLiteral("Upload"));
    Label(upper, QStringLiteral("lblDownloadCaption"), QRect(202, 12, 125, 14), 10, false, CaptionColor)
        ->setText(QStringLiteral("Download"));
    lblUpload = Label(upper, QStringLiteral("lblUpload"), QRect(17, 28, 170, 22), 17, true, Qt::white);
    lblDownload = Label(upper, QStringLiteral("lblDownload"), QRect(202, 28, 170, 22), 17, true, Qt::white);
    pbOnScreenHTx = new ImageView(&TxLimit, upper);
    pbOnScreenHTx->setObjectName(QStringLiteral("pbOnScreenHTx"));
    pbOnScreenHTx->setGeometry(QRect(QPoint(17, 54), LimitViewSize));
    pbOnScreenHRx = new ImageView(&RxLimit, upper);
    pbOnScreenHRx->setObjectName(QStringLiteral("pbOnScreenHRx"));
    pbOnScreenHRx->setGeometry(QRect(QPoint(202, 54), LimitViewSize));

    QPushButton* btnTxColor = Button(upper, QStringLiteral("btnTxColor"), QStringLiteral("C"), QRect(149, 52, 17, 17));
    btnTxColor->setToolTip(QStringLiteral("Change Upload Color"));
    connect(btnTxColor, &QPushButton::clicked, this, &TfmMain::btnTxColorClick);
    QPushButton* btnRxColor = Button(upper, QStringLiteral("btnRxColor"), QStringLiteral("C"), QRect(334, 52, 17, 17));
    btnRxColor->setToolTip(QStringLiteral("Change Download Color"));
    connect(btnRxColor, &QPushButton::clicked, this, &TfmMain::btnRxColorClick);

    imgTicker = new ImageView(&TickerStrip.Image(), upper);
    imgTicker->setObjectName(QStringLiteral("imgTicker"));
    imgTicker->setGeometry(17, 77, 345, 18);
    connect(&TickerStrip, &Ticker::Changed, imgTicker, qOverload<>(&QWidget::update));
}

void TfmMain::CreateLowerDetailPanel(QWidget* base)
{
    QWidget* lower = ColoredPanel(base, QRect(0, 288, 392, 112), DetailPanelColor);
    imgRxGraph = new ImageView(&RxHistoryImage, lower);
    imgRxGraph->setObjectName(QStringLiteral("imgRxGraph"));
    imgRxGraph->setGeometry(QRect(QPoint(142, 13), GraphViewSize));
    imgTxGraph = new ImageView(&TxHistoryImage, lower);
    imgTxGraph->setObjectName(QStringLiteral("imgTxGraph"));
    imgTxGraph->setGeometry(QRect(QPoint(142, 57), GraphViewSize));
    ColoredPanel(lower, QRect(140, 56, 236, 1), BasePanelColor);

    const QString switchHint = QStringLiteral("Switch between upload/download views");
    Label(lower, QStringLiteral("lblMaxCaption"), QRect(17, 14, 100, 14), 10, false, CaptionColor)
        ->setText(QStringLiteral("Max"));
    lblMax = Label(lower, QStringLiteral("lblMax"), QRect(17, 30, 118, 18), 13, true, Qt::white);
    QPushButton* btnMaxSwitch =
        Button(lower, QStringLiteral("btnMaxSwitch"), QStringLiteral("\u21C5"), QRect(112, 13, 17, 17));
    btnMaxSwitch->setToolTip(switchHint);
    connect(btnMaxSwitch, &QPushButton::clicked, this, [this] { GraphFigures.SwitchMaxView(); });
    Label(lower, QStringLiteral("lblAverageCaption"), QRect(17, 58, 100, 14), 10, false, CaptionColor)
        ->setText(QStringLiteral("Average"));
    lblAverage = Label(lower, QStringLiteral("lblAverage"), QRect(17, 74, 118, 18), 13, true, Qt::white);
    QPushButton* btnAverageSwitch =
        Button(lower, QStringLiteral("btnAverageSwitch"), QStringLiteral("\u21C5"), QRect(112, 57, 17, 17));
    btnAverageSwitch->setToolTip(switchHint);
    connect(btnAverageSwitch, &QPushButton::clicked, this, [this] { GraphFigures.SwitchAverageView(); });
}

void TfmMain::CreateButtonBars(QWidget* base)
{
    QWidget* bar1 = ColoredPanel(base, QRect(0, 128, 392, 32), ButtonBarColor);
    bar1->lower();
    const std::array<std::pair<const char*, int>, 5> panels{{{"Time", PanelTime},
                                                             {"Totals", PanelTotals},
                                                             {"Network", PanelNetwork},
                                                             {"Quota", PanelQuota},
                                                             {"Counter", PanelCounter}}};
    int x = 15;
    for (const auto& [caption, panel] : panels) {
        const QString text = QString::fromLatin1(caption);
        QPushButton* button = Button(bar1, QStringLiteral("btn") + text, text, QRect(x, 3, 68, 19));
        connect(button, &QPushButton::clicked, this, [this, panel = panel] { SelectPanel(panel); });
        x += 73;
    }

    QWidget* bar2 = ColoredPanel(base, QRect(0, 263, 392, 25), ButtonBarColor);
    QPushButton* btnAdapters =
        Button(bar2, QStringLiteral("btnAdapters"), QStringLiteral("Adapters"), QRect(161, 3, 70, 19));
    connect(btnAdapters, &QPushButton::clicked, this, &TfmMain::btnAdaptersClick);

    QWidget* bottom = ColoredPanel(base, QRect(0, 536, 392, 29), Qt::black);
    QPushButton* btnClear = Button(bottom, QStringLiteral("btnClear"), QStringLiteral("Clear"), QRect(80, 5, 64, 19));
    connect(btnClear, &QPushButton::clicked, this, &TfmMain::btnClearClick);
    QPushButton* btnDelete =
        Button(bottom, QStringLiteral("btnDelete"), QStringLiteral("Delete"), QRect(150, 5, 64, 19));
    connect(btnDelete, &QPushButton::clicked, this, &TfmMain::btnDeleteClick);
    auto* webLink = new ClickablePicture(SkinArt::WebLinkPicture(), bottom,
                                         [this] { Env.OpenUrl(QUrl(SettingsStore::ProductWebAddress)); });
    webLink->setObjectName(QStringLiteral("imgWebLink"));
    webLink->setGeometry(286, 5, 96, 19);
    webLink->setToolTip(SettingsStore::ProductWebAddress);
}

void TfmMain::ShowAtStart()
{
    HiddenInTray = false;
    if (Prefs.Minimised == 1)
        HideToTray();
    else
        ShowMainWindow();
    // A message box blocks the code that opens it: opened from the event loop, it leaves the
    // signals and the tick running.
    QMetaObject::invokeMethod(this, &TfmMain::ShowStartupProblems, Qt::QueuedConnection);
}

void TfmMain::StartupStep(const QString& what, const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        StartupProblems << what + QStringLiteral(": ") + QString::fromLocal8Bit(error.what());
    }
}

void TfmMain::ShowStartupProblems()
{
    if (StartupProblems.isEmpty())
        return;
    const QString text = StartupProblems.join(QStringLiteral("\n\n"));
    StartupProblems.clear();
    Env.ShowMessage(this, text);
}

void TfmMain::StartAnimation()
{
    StartupPercent = 0;
    AnimationRunning = true;
    tmrAnim.start();
    DrawGraphGrid(RxHistoryImage);
    DrawGraphGrid(TxHistoryImage);
    imgRxGraph->update();
    imgTxGraph->update();
    TickerStrip.DrawTickerText(5, 1, QStringLiteral("Initializing Tallybird"));
    PostTickerMessage(Quota.QuotaOn ? QStringLiteral("Transfer Quota is On") : QStringLiteral("Transfer Quota is Off"));
}

void TfmMain::tmrAnimTimer()
{
    if (!AnimationRunning)
        return;
    StartupPercent += 5;
    if (StartupPercent >= 100) {
        tmrSecTimer.start();
        TickerStrip.DrawTickerText(5, 1, QString());
        AnimationRunning = false;
        // Nothing is left for the animation timer to do; stopping it spares a wake-up every 200 ms.
        tmrAnim.stop();
    }
    DrawUpperLimitBar(TxLimit, StartupPercent, Direction::Upload, Prefs.TxColorIndex);
    DrawUpperLimitBar(RxLimit, StartupPercent, Direction::Download, Prefs.RxColorIndex);
    pbOnScreenHTx->update();
    pbOnScreenHRx->update();
}

void TfmMain::tmrSecTimerTimer()
{
    if (IsOnline && Ticks.MinuteStep())
        emit UpdateCheckDue();

    // A failure in any step ends this tick only; the steps already done keep their effect.
    try {
        Sampler.UpdateInterfaces(Env.Interfaces());
        SyncAdapterNames(lstAvailAdapters, Sampler);
        Tick = SelectTickDeltas(Sampler, Prefs.MonitorAll, Prefs.MonitorAdapter);
        Statistics.AddTick(Tick);
        Counter.Step(Tick);
        if (Counter.Running())
            lblCounterTotal->setText(Counter.TotalText());
        RedrawTrafficGraph();
        UpdateRateDisplays();
        const TickDuties due = Ticks.Advance();
        if (due.TrayIcon)
            UpdateTrayIcon();
        if (due.TickerSlot)
            TickerStrip.TickerSlot();
        if (due.QuotaSlot) {
            RefreshQuota();
            CheckQuota();
        }
        UpdateTrayHint();
        const QDateTime now = Env.Now();
        lblTime->setText(FormatLongTime(now.time()));
        if (Recorder.Logging()) {
            const SessionTick session = Recorder.Tick(now, LocalAddress, PublicAddress, due.PeriodicWrite);
            NoteWrite(QStringLiteral("Session log not saved"), Log.FilePath(), session.LogWritten, session.LogError);
            if (due.PeriodicWrite) {
                QString error;
                const bool saved = Quota.SaveQuotaFile(QuotaFilePath(), &error);
                NoteWrite(QStringLiteral("Quota file not saved"), QuotaFilePath(), saved, error);
            }
            lblDuration->setText(FormatDuration(session.Duration));
        }
    } catch (...) {
    }
}

void TfmMain::NoteWrite(const QString& headline, const QString& path, bool written, const QString& error)
{
    if (written) {
        WriteFailures.Succeeded(path);
        return;
    }
    if (error.isEmpty() || !WriteFailures.Failed(path))
        return;
    std::fprintf(stderr, "tallybird: %s\n", qPrintable(error));
    // The ticker has room for about 35 characters: the headline, then the system's reason
    // without the path in front of it.
    PostTickerMessage(headline);
    const qsizetype reason = error.lastIndexOf(QStringLiteral(": "));
    PostTickerMessage(reason < 0 ? error : error.sliced(reason + 2));
}

void TfmMain::RedrawTrafficGraph()
{
    GraphFigures.Redraw(Sampler, Prefs, RxHistoryImage, TxHistoryImage);
    SetText(lblMax, GraphFigures.MaxText(), GraphFigures.MaxColor());
    SetText(lblAverage, GraphFigures.AverageText(), GraphFigures.AverageColor());
    imgRxGraph->update();
    imgTxGraph->update();
}

void TfmMain::UpdateRateDisplays()
{
    lblDownload->setText(RateLabelText(Tick.Rx, Prefs.Units));
    DrawUpperLimitBar(RxLimit, UpperLimitPercent(Tick.Rx, GraphFigures.UpperLimitRx), Direction::Download,
                      Prefs.RxColorIndex);
    pbOnScreenHRx->update();
    lblTotalRx->setText(FormatTotal(Statistics.SessionRx));

    lblUpload->setText(RateLabelText(Tick.Tx, Prefs.Units));
    DrawUpperLimitBar(TxLimit, UpperLimitPercent(Tick.Tx, GraphFigures.UpperLimitTx), Direction::Upload,
                      Prefs.TxColorIndex);
    pbOnScreenHTx->update();
    lblTotalTx->setText(FormatTotal(Statistics.SessionTx));
}

void TfmMain::UpdateTrayIcon()
{
    if (Prefs.ShowAvg == 1)
        SetTrayIconImage(TrayImageFor(GraphFigures.AverageRx, GraphFigures.AverageTx));
    else
        SetTrayIconImage(TrayImageFor(Tick.Rx, Tick.Tx));
}

void TfmMain::UpdateTrayHint()
{
    if (Prefs.ShowAvg == 1)
        Env.Tray().SetToolTip(TrayHintText(GraphFigures.AverageRx, GraphFigures.AverageTx, Prefs.Units));
    else
        Env.Tray().SetToolTip(TrayHintText(Tick.Rx, Tick.Tx, Prefs.Units));
}

void TfmMain::SetTrayIconImage(int index)
{
    static const std::array<QIcon, 2> icons{QIcon(QPixmap::fromImage(SkinArt::TrayImage(0))),
                                            QIcon(QPixmap::fromImage(SkinArt::TrayImage(1)))};
    Env.Tray().SetIcon(icons[index == 0 ? 0 : 1]);
}

void TfmMain::btnResetTotalRxClick()
{
    Statistics.ResetTotalRx();
}

void TfmMain::btnResetTotalTxClick()
{
    Statistics.ResetTotalTx();
}

void TfmMain::SelectPanel(int panel)
{
    if (ShownPanel == panel)
        return;
    ShownPanel = panel;
    // The old panel, as the screen shows it now, dissolves into the empty background.
    const QImage shown = pnlDigiBase->grab().toImage();
    Fader.Start(shown, SkinArt::BlankBackground());
    for (QWidget* each : {pnlTime, pnlTotals, pnlNetwork, pnlQuota, pnlCounter})
        each->hide();
    pnlFader->show();
}

void TfmMain::PicShowFadeOutComplete()
{
    pnlFader->hide();
    if (QWidget* panel = PanelWidget(ShownPanel))
        panel->show();
}

QWidget* TfmMain::PanelWidget(int panel) const
{
    switch (panel) {
    case PanelTime:
        return pnlTime;
    case PanelTotals:
        return pnlTotals;
    case PanelNetwork:
        return pnlNetwork;
    case PanelQuota:
        return pnlQuota;
    case PanelCounter:
        return pnlCounter;
    default:
        return nullptr;
    }
}

void TfmMain::ShowInitialPanel()
{
    if (ShownPanel == PanelTime)
        pnlTime->show();
}

void TfmMain::PostTickerMessage(const QString& text)
{
    TickerStrip.PostTickerMessage(text);
}

void TfmMain::btnRxColorClick()
{
    StepColorScheme(Prefs, Direction::Download);
    ApplyRxColor();
}

void TfmMain::btnTxColorClick()
{
    StepColorScheme(Prefs, Direction::Upload);
    ApplyTxColor();
}

void TfmMain::btnCounterStateClick()
{
    Counter.btnCounterStateClick(Env.Now().time());
    ShowCounter();
}

void TfmMain::btnCounterUpDownClick()
{
    Counter.btnCounterUpDownClick(Env.Now().time());
    ShowCounter();
}

void TfmMain::ShowCounter()
{
    lblCounterTotal->setText(Counter.TotalText());
    lblCounterStartTime->setText(Counter.StartTimeText());
    btnCounterState->setText(Counter.StateCaption());
    btnCounterUpDown->setText(Counter.DirectionCaption());
    const auto [top, bottom] = Counter.Gradient(Prefs);
    lblCounterTotal->SetGradient(top, bottom);
}

void TfmMain::btnResetTimeClick()
{
    Recorder.ResetTimer(Env.Now());
    PostTickerMessage(QStringLiteral("Session Timer Reset"));
}

void TfmMain::FillSessionList()
{
    SessionRows.Fill();
    lvLog->scrollToBottom();
}

void TfmMain::btnDeleteClick()
{
    const QModelIndexList selected = lvLog->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    const TAccessLog* record = Log.RecordAt(row);
    if (!record || !Env.AskYesNo(this, SessionRecorder::DeleteQuestion(*record)))
        return;
    try {
        Recorder.DeleteRecord(row, Env.Now());
        WriteFailures.Succeeded(Log.FilePath());
    } catch (const LogFileError& error) {
        Env.ShowMessage(this,
                        QStringLiteral("The log entry could not be deleted: ") + QString::fromLocal8Bit(error.what()));
    }
    FillSessionList();
}

void TfmMain::btnClearClick()
{
    if (!Env.AskYesNo(this, QStringLiteral("This will clear the log file.  Continue?")))
        return;
    const bool wasTicking = PauseTick();
    QString failure;
    try {
        Recorder.Clear(Env.Now());
        WriteFailures.Succeeded(Log.FilePath());
    } catch (const LogFileError& error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    FillSessionList();
    ResumeTick(wasTicking);
    if (!failure.isEmpty())
        Env.ShowMessage(this, QStringLiteral("The log file could not be cleared: ") + failure);
}

bool TfmMain::PauseTick()
{
    const bool active = tmrSecTimer.isActive();
    tmrSecTimer.stop();
    return active;
}

void TfmMain::ResumeTick(bool wasTicking)
{
    // The tick starts only after the start-up animation; a pause during it must not start it early.
    if (wasTicking)
        tmrSecTimer.start();
}

QString TfmMain::QuotaFilePath() const
{
    return Env.DataFolder() + TransferQuota::FileName;
}

void TfmMain::RefreshQuota()
{
    Quota.RefreshQuota(Log, Env.Now().date());
    lblQuota->setText(TransferQuota::QuotaText(Quota.QuotaAmount));
    btnQuotaPeriod->setText(Quota.QuotaPeriod);
    btnQuotaOn->setChecked(Quota.QuotaOn);
    btnQuotaOn->setText(Quota.QuotaOn ? QStringLiteral("Quota On") : QStringLiteral("Quota Off"));
    lblQuotaUsed->setText(TransferQuota::QuotaText(Quota.QuotaUsedGB));
}

void TfmMain::CheckQuota()
{
    if (!Quota.CheckQuota())
        return;
    SelectPanel(PanelQuota);
    imgQuota->hide();
    lblQuotaReachedValue->setText(QStringLiteral("Quota: ") + TransferQuota::QuotaText(Quota.QuotaAmount));
    pnlQuotaReached->show();
    pnlQuotaReached->raise();
    RefreshQuota();
}

void TfmMain::btnQuotaUpClick()
{
    if (Quota.btnQuotaUpClick())
        RefreshQuota();
}

void TfmMain::btnQuotaDownClick()
{
    if (Quota.btnQuotaDownClick())
        RefreshQuota();
}

void TfmMain::btnQuotaOnMouseUp()
{
    Quota.SetQuotaOn(btnQuotaOn->isChecked());
    RefreshQuota();
}

void TfmMain::btnQuotaPeriodMouseUp()
{
    Quota.TogglePeriod();
    RefreshQuota();
}

void TfmMain::btnQuotaReachedOKClick()
{
    pnlQuotaReached->hide();
    imgQuota->show();
}

void TfmMain::btnAdaptersClick()
{
    TfmTBAdapters dialog(
        Prefs, lstAvailAdapters, [this] { SaveSettingsReporting(); }, this);
    dialog.exec();
}

void TfmMain::ToggleMainWindow()
{
    if (HiddenInTray)
        ShowMainWindow();
    else
        HideToTray();
}

void TfmMain::ShowMainWindow()
{
    showNormal();
    raise();
    activateWindow();
    Env.Tray().SetVisible(false);
    HiddenInTray = false;
}

void TfmMain::HideToTray()
{
    // Without a notification area there would be no way back to a hidden window.
    if (Env.Tray().IsAvailable()) {
        hide();
        Env.Tray().SetVisible(true);
    } else {
        showMinimized();
    }
    HiddenInTray = true;
}

void TfmMain::RestoreWindowPosition()
{
    if (Prefs.Top == 0 || Prefs.Left == 0 || Prefs.Width == 0 || Prefs.Height == 0)
        return;
    // Far beyond any screen, yet far from overflowing the rectangle's arithmetic; a position
    // out there is brought onto the screen below.
    constexpr int Farthest = 1 << 20;
    QRect stored(QPoint(std::clamp(Prefs.Left, -Farthest, Farthest), std::clamp(Prefs.Top, -Farthest, Farthest)),
                 size());
    // A position left behind by a screen that is gone is brought back onto the primary screen.
    const QPoint grip = stored.topLeft() + QPoint(stored.width() / 2, 10);
    if (!QGuiApplication::screenAt(grip) && QGuiApplication::primaryScreen()) {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        stored.moveLeft(std::clamp(stored.left(), available.left(),
                                   std::max(available.left(), available.right() - stored.width())));
        stored.moveTop(
            std::clamp(stored.top(), available.top(), std::max(available.top(), available.bottom() - stored.height())));
    }
    move(stored.topLeft());
}

void TfmMain::ApplyWindowStyle()
{
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (Prefs.OnTop == 1)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    ApplyTransparency();
}

void TfmMain::ApplyTransparency()
{
    const int percent = std::clamp(Prefs.Transparancy, 0, 100);
    if (percent == 0) {
        setWindowOpacity(1.0);
        return;
    }
    const int opacity = 255 - percent * 255 / 100;
    setWindowOpacity(opacity / 255.0);
}

void TfmMain::ApplyRxColor()
{
    const QColor color = FromColorRef(Prefs.iColorRxHigh);
    SetTextColor(lblDownload, color);
    SetTextColor(lblTotalRx, color);
}

void TfmMain::ApplyTxColor()
{
    const QColor color = FromColorRef(Prefs.iColorTxHigh);
    SetTextColor(lblUpload, color);
    SetTextColor(lblTotalTx, color);
}

void TfmMain::SaveSettingsReporting()
{
    QString error;
    // Told once a run: every hide to the tray writes the settings.
    if (!Store.SaveSettings(Prefs, &error) && !SettingsErrorReported) {
        SettingsErrorReported = true;
        Env.ShowMessage(this, QStringLiteral("The settings could not be saved: %1").arg(error));
    }
}

void TfmMain::itemExitClick()
{
    RequestExit(ExitReporting::MessageBox);
}

void TfmMain::btnCloseClick()
{
    if (Env.AskYesNo(this, ExitQuestion))
        RequestExit(ExitReporting::MessageBox);
}

void TfmMain::ExitOnRequest()
{
    RequestExit(ExitReporting::StandardError);
}

void TfmMain::RequestExit(ExitReporting reporting)
{
    if (ShuttingDown) {
        // The exit path is already waiting on a message box; nobody may be there to close it.
        if (reporting == ExitReporting::StandardError)
            emit ExitCompleted();
        return;
    }
    ExitRequested = true;
    Reporting = reporting;
    close();
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    const QRect frame = geometry();
    Prefs.Top = frame.top();
    Prefs.Left = frame.left();
    Prefs.Width = frame.width();
    Prefs.Height = frame.height();

    if (!ExitRequested) {
        SaveSettingsReporting();
        event->ignore();
        HideToTray();
        return;
    }
    event->accept();
    ShutDown();
}

void TfmMain::ShutDown()
{
    ShuttingDown = true;
    tmrSecTimer.stop();
    tmrAnim.stop();

    // The session record first: it is what a user would miss most if the program were killed
    // while the other files are written.
    QStringList failures;
    const auto step = [&failures](const std::function<bool(QString*)>& write) {
        QString error;
        try {
            if (!write(&error))
                failures << error;
        } catch (const std::exception& exception) {
            failures << QString::fromLocal8Bit(exception.what());
        }
    };
    if (Recorder.Logging()) {
        step([this](QString* error) { return Recorder.StopSession(Env.Now(), error); });
        lblDuration->setText(QStringLiteral("00:00"));
    }
    step([this](QString* error) { return Quota.SaveQuotaFile(QuotaFilePath(), error); });
    step([this](QString* error) { return Store.SaveSettings(Prefs, error); });
    Env.Tray().SetVisible(false);

    ExitStatus = failures.isEmpty() ? 0 : 1;
    for (const QString& failure : std::as_const(failures))
        std::fprintf(stderr, "tallybird: %s\n", qPrintable(failure));
    if (!failures.isEmpty() && Reporting == ExitReporting::MessageBox)
        Env.ShowMessage(this, QStringLiteral("Tallybird could not save everything before it ended:\n\n") +
                                  failures.join(u'\n'));
    emit ExitCompleted();
}

void TfmMain::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu->popup(event->globalPos());
}

void TfmMain::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!FirstPaintDone) {
        FirstPaintDone = true;
        // For the start-up benchmark: the wall-clock time of the first paint, to compare with
        // the time the program was started.
        if (qEnvironmentVariableIsSet("TALLYBIRD_REPORT_FIRST_PAINT")) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::fprintf(stderr, "first-paint %lld\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        }
    }
}
