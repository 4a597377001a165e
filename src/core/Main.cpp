// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main.h"

#include "ColorSchemes.h"
#include "Environment.h"
#include "Globals.h"
#include "ImageView.h"
#include "SkinArt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Panel and text colours of the window. Each panel takes its colour from the palette, not from the
// style sheet, which only styles the push buttons.
const QColor BasePanelColor(0x3B, 0x3B, 0x3B);
const QColor DetailPanelColor(0x1D, 0x1D, 0x1D);
const QColor ButtonBarColor(0x33, 0x33, 0x33);
const QColor DisplayAreaColor(0x19, 0x19, 0x19);
const QColor CaptionColor(0x8A, 0x8A, 0x8A);
const QColor LimitBarFill(0x2A, 0x2A, 0x2A);
// The graph images are created at this size in FormCreate and their views are placed at it in
// CreateControls. The image width is also passed to GraphFigures.Update each second.
constexpr QSize GraphViewSize(231, 43);
// The limit bar images are larger than the views that show them. They are drawn at this size by
// DrawUpperLimitBar and handed to an ImageView by address.
constexpr QSize LimitImageSize(300, 25);
constexpr QSize LimitViewSize(125, 14);

// Asked only by the close button; the tray menu's Exit item leaves without asking.
const QString ExitQuestion = QStringLiteral("This will exit Tallybird. Proceed?");

// A plain child widget filled with one colour. Without setAutoFillBackground the Window colour set
// in the palette would never be painted, and the parent would show through.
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

// Fonts are set in pixels, not points, so the text keeps its size against the fixed pixel geometry
// whatever the screen's DPI.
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

// With NoFocus, a click leaves keyboard focus where it was and draws no focus frame on the small
// buttons.
QPushButton* Button(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void SetTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The skin picture of the top panel; dragging it moves the window, as a caption would.
class SkinPictureView : public QWidget {
public:
    // The picture covers the whole widget, so Qt need not erase the background before each paint.
    explicit SkinPictureView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    // Each resize renders the skin afresh at the new size, so paintEvent only copies it.
    void resizeEvent(QResizeEvent*) override { Picture = SkinArt::SkinPicture(size()); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, Picture);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The window manager moves the window where it can; without one, follow the mouse.
        QWindow* handle = window()->windowHandle();
        // The offset from an earlier press is dropped first. That way a press the window manager
        // handles leaves mouseMoveEvent with nothing to follow.
        DragOffset.reset();
        if (!handle || !handle->startSystemMove())
            DragOffset = event->globalPosition().toPoint() - window()->pos();
    }
    // Only when the press stored an offset: the window is kept at the same distance from the
    // cursor as when the press began.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (DragOffset)
            window()->move(event->globalPosition().toPoint() - *DragOffset);
    }
    void mouseReleaseEvent(QMouseEvent*) override { DragOffset.reset(); }

private:
    QImage Picture;
    std::optional<QPoint> DragOffset;
};

} // namespace

// Both timers are only set up here. The seconds timer starts when the start-up animation reaches
// 100, and the animation timer starts in StartAnimation.
TfmMain::TfmMain(Environment& environment, QWidget* parent)
    : QWidget(parent), Env(environment),
      Store(environment.DataFolder(), environment.AutostartFolder(), environment.ExecutablePath())
{
    tmrSecTimer.setInterval(1000);
    connect(&tmrSecTimer, &QTimer::timeout, this, &TfmMain::tmrSecTimerTimer);
    tmrAnim.setInterval(200);
    connect(&tmrAnim, &QTimer::timeout, this, &TfmMain::tmrAnimTimer);
    FormCreate();
}

// The tray keeps a pointer to PopupMenu, a child that is deleted with this window. The menu is
// taken from the tray, and the tray icon hidden, before that happens.
TfmMain::~TfmMain()
{
    Env.Tray().SetContextMenu(nullptr);
    Env.Tray().SetVisible(false);
}

void TfmMain::FormCreate()
{
    // The frameless window is cut to a rectangle with corners of radius 10. toFillPolygon turns
    // the curves into straight segments that QRegion can take.
    setFixedSize(WindowWidth, WindowHeight);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, WindowWidth, WindowHeight), 10, 10);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    move(DefaultPosition);

    // A failed mkpath is reported but start-up goes on. The settings are then loaded anyway, and a
    // failed load falls back to defaults for today's date.
    if (!QDir().mkpath(Env.DataFolder()))
        ReportFileError(
            QStringLiteral("The data folder %1 cannot be created.").arg(QDir::toNativeSeparators(Env.DataFolder())));

    if (!Store.LoadSettings(Prefs))
        SettingsStore::ApplyDefaultSettings(Prefs, Env.Now().date());

    // Read once at start; the seconds timer only asks for update checks when this was true.
    IsOnline = Env.IsOnline();

    // The images exist before CreateControls, since the ImageViews keep their addresses. Being
    // members, the images keep those addresses when they are redrawn later.
    RxHistoryImage = QImage(GraphViewSize, QImage::Format_RGB32);
    RxHistoryImage.fill(Qt::black);
    TxHistoryImage = QImage(GraphViewSize, QImage::Format_RGB32);
    TxHistoryImage.fill(Qt::black);
    TxLimit = QImage(LimitImageSize, QImage::Format_RGB32);
    TxLimit.fill(LimitBarFill);
    RxLimit = QImage(LimitImageSize, QImage::Format_RGB32);
    RxLimit.fill(LimitBarFill);

    // The controls must exist before StartupInit, which writes the version text and the rate
    // colours into labels.
    CreateControls();
    ShownPanel = PanelTime;

    setWindowTitle(QStringLiteral(" Tallybird"));
    Env.Tray().SetToolTip(ProgramName);
    // Image 1 until the first tray update the seconds timer makes.
    SetTrayIconImage(1);
    Env.Tray().SetContextMenu(PopupMenu);
    connect(&Env.Tray(), &NotificationArea::Activated, this, &TfmMain::ToggleMainWindow);

    StartupInit();
    RestoreWindowPosition();
    ApplyWindowStyle();
    UpdateTrayIcon();
    ExitRequested = false;
    StartAnimation();
}

void TfmMain::StartupInit()
{
    // Both start from freshly built values. Tick holds the deltas that the rate labels, tray icon
    // and hint read.
    Ticks = TickSchedule();
    Tick = TickDeltas();
    btnVersion->setText(QStringLiteral("version ") + ProgramVersion);
    ApplyRxColor();
    ApplyTxColor();
    DeriveColorIndices(Prefs);
}

void TfmMain::CreateControls()
{
    // Applies to every QPushButton in the window, each made by Button.
    setStyleSheet(QStringLiteral(
        "QPushButton { color: #D0D0D0; background: #2B2B2B; border: 1px solid #3C4148; border-radius: 3px;"
        " font-family: 'DejaVu Sans'; font-size: 10px; }"
        "QPushButton:hover { background: #3A3A3A; color: #FFFFFF; }"
        "QPushButton:pressed { background: #1E1E1E; }"));

    QWidget* base = ColoredPanel(this, QRect(1, 0, 393, 566), BasePanelColor);

    // Top panel: the skin picture with the display area on it.
    auto* skin = new SkinPictureView(base);
    skin->setObjectName(QStringLiteral("imgSkin"));
    skin->setGeometry(0, 0, 392, 130);
    btnVersion = Label(skin, QStringLiteral("btnVersion"), QRect(262, 98, 110, 16), 10, false, CaptionColor);
    btnVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPushButton* btnMinimise = Button(skin, QStringLiteral("btnMinimise"), QStringLiteral("_"), QRect(334, 8, 22, 18));
    btnMinimise->setToolTip(QStringLiteral("Hide to the notification area"));
    connect(btnMinimise, &QPushButton::clicked, this, &TfmMain::ToggleMainWindow);
    QPushButton* btnClose = Button(skin, QStringLiteral("btnClose"), QStringLiteral("X"), QRect(360, 8, 22, 18));
    btnClose->setToolTip(QStringLiteral("Exit Tallybird"));
    connect(btnClose, &QPushButton::clicked, this, &TfmMain::btnCloseClick);

    QWidget* pnlDigiBase = ColoredPanel(skin, QRect(15, 41, 221, 79), DisplayAreaColor);
    pnlDigiBase->setObjectName(QStringLiteral("pnlDigiBase"));

    // Each display panel is wider than pnlDigiBase, which clips it. The background picture covers
    // only the visible 221 by 78 pixels.
    auto panelWithBackground = [&](const QString& name) {
        QWidget* panel = ColoredPanel(pnlDigiBase, QRect(0, 0, 274, 79), DisplayAreaColor);
        panel->setObjectName(name);
        auto* background = new QLabel(panel);
        background->setGeometry(0, 0, 221, 78);
        background->setPixmap(QPixmap::fromImage(SkinArt::PanelBackground()));
        return panel;
    };

    pnlTime = panelWithBackground(QStringLiteral("pnlTime"));
    Label(pnlTime, QStringLiteral("lblTimeCaption"), QRect(10, 8, 200, 14), 10, false, CaptionColor)
        ->setText(QStringLiteral("System Time"));
    lblTime = Label(pnlTime, QStringLiteral("lblTime"), QRect(10, 26, 200, 30), 22, true, QColor(0xE0, 0xE0, 0xE0));

    pnlTotals = panelWithBackground(QStringLiteral("pnlTotals"));
    Label(pnlTotals, QStringLiteral("lblTotalRxCaption"), QRect(10, 8, 150, 14), 10, false, CaptionColor)
        ->setText(QStringLiteral("Total Download"));
    lblTotalRx = Label(pnlTotals, QStringLiteral("lblTotalRx"), QRect(10, 20, 150, 20), 15, true, Qt::white);
    Label(pnlTotals, QStringLiteral("lblTotalTxCaption"), QRect(10, 42, 150, 14), 10, false, CaptionColor)
        ->setText(QStringLiteral("Total Upload"));
    lblTotalTx = Label(pnlTotals, QStringLiteral("lblTotalTx"), QRect(10, 54, 150, 20), 15, true, Qt::white);
    QPushButton* btnResetTotalRx =
        Button(pnlTotals, QStringLiteral("btnResetTotalRx"), QStringLiteral("Reset"), QRect(168, 22, 44, 17));
    connect(btnResetTotalRx, &QPushButton::clicked, this, &TfmMain::btnResetTotalRxClick);
    QPushButton* btnResetTotalTx =
        Button(pnlTotals, QStringLiteral("btnResetTotalTx"), QStringLiteral("Reset"), QRect(168, 56, 44, 17));
    connect(btnResetTotalTx, &QPushButton::clicked, this, &TfmMain::btnResetTotalTxClick);
    // Hidden because ShownPanel starts as PanelTime; SelectPanel switches the two later.
    pnlTotals->hide();

    // First button bar: the panel buttons.
    QWidget* bar1 = ColoredPanel(base, QRect(0, 128, 392, 32), ButtonBarColor);
    QPushButton* btnTime = Button(bar1, QStringLiteral("btnTime"), QStringLiteral("Time"), QRect(15, 3, 60, 19));
    connect(btnTime, &QPushButton::clicked, this, [this] { SelectPanel(PanelTime); });
    QPushButton* btnTotals = Button(bar1, QStringLiteral("btnTotals"), QStringLiteral("Totals"), QRect(80, 3, 60, 19));
    connect(btnTotals, &QPushButton::clicked, this, [this] { SelectPanel(PanelTotals); });

    // Upper detail panel: the rates and their upper-limit bars, upload on the left.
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

    ColoredPanel(base, QRect(0, 263, 392, 25), ButtonBarColor);

    // Lower detail panel: the receive graph above the transmit graph.
    QWidget* lower = ColoredPanel(base, QRect(0, 288, 392, 112), DetailPanelColor);
    Label(lower, QStringLiteral("lblRxGraphCaption"), QRect(17, 26, 110, 14), 10, false, CaptionColor)
        ->setText(QStringLiteral("Download"));
    Label(lower, QStringLiteral("lblTxGraphCaption"), QRect(17, 70, 110, 14), 10, false, CaptionColor)
        ->setText(QStringLiteral("Upload"));
    imgRxGraph = new ImageView(&RxHistoryImage, lower);
    imgRxGraph->setObjectName(QStringLiteral("imgRxGraph"));
    imgRxGraph->setGeometry(QRect(QPoint(142, 13), GraphViewSize));
    imgTxGraph = new ImageView(&TxHistoryImage, lower);
    imgTxGraph->setObjectName(QStringLiteral("imgTxGraph"));
    imgTxGraph->setGeometry(QRect(QPoint(142, 57), GraphViewSize));
    // A one-pixel line between the two graphs, in the base colour.
    ColoredPanel(lower, QRect(140, 56, 236, 1), BasePanelColor);

    ColoredPanel(base, QRect(0, 536, 392, 29), Qt::black);

    // Shown both from the tray and by a right click in the window, through contextMenuEvent.
    PopupMenu = new QMenu(this);
    PopupMenu->addAction(QStringLiteral("Show/Hide"), this, &TfmMain::ToggleMainWindow);
    PopupMenu->addSeparator();
    PopupMenu->addAction(QStringLiteral("E&xit"), this, &TfmMain::itemExitClick);
}

void TfmMain::ShowAtStart()
{
    // Cleared first, so that ToggleMainWindow later reads the state this call sets.
    HiddenInTray = false;
    if (Prefs.Minimised == 1)
        HideToTray();
    else
        ShowMainWindow();
}

// The limit bars sweep from 0 to 100 percent in steps of 5, one step every 200 ms. That takes 20
// ticks, or four seconds, before the seconds timer begins to show real rates.
void TfmMain::StartAnimation()
{
    StartupPercent = 0;
    AnimationRunning = true;
    tmrAnim.start();
    DrawGraphGrid(RxHistoryImage);
    DrawGraphGrid(TxHistoryImage);
    imgRxGraph->update();
    imgTxGraph->update();
}

void TfmMain::tmrAnimTimer()
{
    // Ticks that arrive after the animation ended change nothing.
    if (!AnimationRunning)
        return;
    StartupPercent += 5;
    if (StartupPercent >= 100) {
        tmrSecTimer.start();
        AnimationRunning = false;
        // Nothing is left for the animation timer to do; stopping it spares a wake-up every 200 ms.
        tmrAnim.stop();
    }
    // The last step still draws the bars at 100 percent, after the timer has been stopped.
    DrawUpperLimitBar(TxLimit, StartupPercent, Direction::Upload, Prefs.TxColorIndex);
    DrawUpperLimitBar(RxLimit, StartupPercent, Direction::Download, Prefs.RxColorIndex);
    pbOnScreenHTx->update();
    pbOnScreenHRx->update();
}

void TfmMain::tmrSecTimerTimer()
{
    // Once a step of the minute count comes due, and only when the program found itself online at
    // start.
    if (IsOnline && Ticks.MinuteStep())
        emit UpdateCheckDue();

    // A failure in any step ends this tick only; the steps already done keep their effect.
    try {
        // The order matters: the interfaces are sampled before the tick deltas are picked from
        // them, and Tick is set before the statistics, labels, tray icon and hint read it.
        Sampler.UpdateInterfaces(Env.Interfaces());
        Tick = SelectTickDeltas(Sampler, Prefs.MonitorAll, Prefs.MonitorAdapter);
        Statistics.AddTick(Tick);
        GraphFigures.Update(Sampler, Prefs, RxHistoryImage.width());
        UpdateRateDisplays();
        // The tray icon is redrawn only when the schedule says so, but the hint and the clock are
        // renewed every second.
        const TickDuties due = Ticks.Advance();
        if (due.TrayIcon)
            UpdateTrayIcon();
        UpdateTrayHint();
        lblTime->setText(FormatLongTime(Env.Now().time()));
    } catch (...) {
    }
}

void TfmMain::UpdateRateDisplays()
{
    // Both directions follow the same steps: rate text, limit bar scaled to the graph's upper
    // limit, bar repaint, session total.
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
    // With ShowAvg at 1 the icon follows the graph's averages; with any other value it follows the
    // last second's deltas. UpdateTrayHint makes the same choice.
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
    // Built on the first call, which FormCreate makes. Index 0 picks image 0, and any other index
    // picks image 1.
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
    // Choosing the panel already shown does nothing.
    if (ShownPanel == panel)
        return;
    ShownPanel = panel;
    pnlTime->setVisible(panel == PanelTime);
    pnlTotals->setVisible(panel == PanelTotals);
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
    // Set even when the window was only minimised. The next toggle then shows it again through
    // ShowMainWindow.
    HiddenInTray = true;
}

void TfmMain::RestoreWindowPosition()
{
    // Any of the four fields at zero counts as no stored geometry, and the window stays at
    // DefaultPosition. Only the position is used, since the window has a fixed size.
    if (Prefs.Top == 0 || Prefs.Left == 0 || Prefs.Width == 0 || Prefs.Height == 0)
        return;
    QRect stored(QPoint(Prefs.Left, Prefs.Top), size());
    // A position left behind by a screen that is gone is brought back onto the primary screen.
    const QPoint grip = stored.topLeft() + QPoint(stored.width() / 2, 10);
    if (!QGuiApplication::screenAt(grip) && QGuiApplication::primaryScreen()) {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The max keeps the upper bound from falling below the lower one for a window larger than
        // the screen. For example, with the available area from 0 to 1919 and a width of 400, the
        // bound is 1519, so a left of 3000 becomes 1519.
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
    // Qt hides a widget whose flags change. FormCreate runs this before the window is first shown.
    setWindowFlags(flags);
    ApplyTransparency();
}

void TfmMain::ApplyTransparency()
{
    // The setting is a percentage of transparency. 30 gives an opacity of 255 - 7650/100 = 179 in
    // integer steps, so 179/255, about 0.70; 100 gives 0, an invisible window.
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
    // The download colour goes to the rate label and the total on the Totals panel; ApplyTxColor
    // does the same for upload.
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

void TfmMain::ReportFileError(const QString& text)
{
    // Reported once a run: the meter goes on, and a box every few minutes would help nobody.
    if (FileErrorReported)
        return;
    FileErrorReported = true;
    Env.ShowMessage(this, text);
}

void TfmMain::itemExitClick()
{
    ExitRequested = true;
    close();
}

void TfmMain::btnCloseClick()
{
    if (!Env.AskYesNo(this, ExitQuestion))
        return;
    ExitRequested = true;
    close();
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // Settings are written on every close, including one that only hides the window to the tray.
    // The geometry stored here is what RestoreWindowPosition reads next run.
    const QRect frame = geometry();
    Prefs.Top = frame.top();
    Prefs.Left = frame.left();
    Prefs.Width = frame.width();
    Prefs.Height = frame.height();
    QString error;
    if (!Store.SaveSettings(Prefs, &error))
        ReportFileError(QStringLiteral("The settings could not be saved: %1").arg(error));

    // A close without an exit request, such as one from the window manager, is refused and hides
    // the window instead.
    if (!ExitRequested) {
        event->ignore();
        HideToTray();
        return;
    }
    event->accept();
    // The timers stop before ExitCompleted is emitted, so no tick runs during shutdown.
    tmrSecTimer.stop();
    tmrAnim.stop();
    Env.Tray().SetVisible(false);
    emit ExitCompleted();
    QCoreApplication::quit();
}

void TfmMain::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu->popup(event->globalPos());
}

void TfmMain::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black shows where the panels leave gaps, such as the column left of the base panel, which
    // starts at x 1.
    painter.fillRect(rect(), Qt::black);
    if (!FirstPaintDone) {
        FirstPaintDone = true;
        // For the start-up benchmark: the wall-clock time of the first paint, to compare with
        // the time the program was started.
        if (qEnvironmentVariableIsSet("TALLYBIRD_REPORT_FIRST_PAINT")) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            // Nanoseconds since the Unix epoch, written once per run and only when the variable is
            // set.
            std::fprintf(stderr, "first-paint %lld\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        }
    }
}
