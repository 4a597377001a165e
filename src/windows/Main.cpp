// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main.h"

#include "ButtonBars.h"
#include "ColorSchemes.h"
#include "CounterPanel.h"
#include "Environment.h"
#include "Globals.h"
#include "GraphRegion.h"
#include "MainKeys.h"
#include "MainParts.h"
#include "NetworkPanel.h"
#include "QuotaPanel.h"
#include "RatesRegion.h"
#include "SessionListRegion.h"
#include "SkinAccessibility.h"
#include "SkinArt.h"
#include "SkinWidgets.h"
#include "TBSmall.h"
#include "TimePanel.h"
#include "TotalsPanel.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

using namespace MainParts;

TfmMain::TfmMain(Environment& environment, QWidget* parent)
    : QWidget(parent), Env(environment), Meter(environment, *this), Exit(Meter, environment, *this),
      Secondary(Meter, environment, tmrSecTimer, *this, [this] { Exit.SaveSettingsReporting(); })
{
    tmrSecTimer.setInterval(1000);
    connect(&tmrSecTimer, &QTimer::timeout, this, &TfmMain::tmrSecTimerTimer);
    tmrAnim.setInterval(200);
    connect(&tmrAnim, &QTimer::timeout, this, &TfmMain::tmrAnimTimer);

    setFixedSize(WindowWidth, WindowHeight);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, WindowWidth, WindowHeight), 10, 10);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    move(DefaultPosition);

    Meter.Open();
    CreateControls();
    Meter.StartLocalAddressRefresh();
    setWindowTitle(QStringLiteral(" Tallybird"));
    Env.Tray().SetToolTip(ProgramName);
    SetTrayIconImage(1);
    Env.Tray().SetContextMenu(PopupMenu);
    connect(&Env.Tray(), &NotificationArea::Activated, this, &TfmMain::ToggleMainWindow);

    Meter.StartupInit();
    ApplyColors();
    if (const std::optional<QPoint> position = RestoredPosition(Meter.Settings(), size()))
        move(*position);
    ApplyWindowStyle();
    SetTrayIconImage(TrayImageFor(Meter.CurrentRates().Rx, Meter.CurrentRates().Tx));
    Meter.StartAnimation();
    tmrAnim.start();
    // The request itself goes out once the online probe has answered.
    Meter.StartPublicAddressRefresh();
}

TfmMain::~TfmMain()
{
    Env.Tray().SetContextMenu(nullptr);
    Env.Tray().SetVisible(false);
}

void TfmMain::CreateControls()
{
    QWidget* base = ColoredPanel(this, QRect(1, 0, 393, 566), BasePanelColor);
    CreateTopPanel(base);
    Rates = new RatesRegion(Meter, base);
    connect(Rates, &RatesRegion::RxColorClicked, this, [this] { StepColor(Direction::Download); });
    connect(Rates, &RatesRegion::TxColorClicked, this, [this] { StepColor(Direction::Upload); });
    Graph = new GraphRegion(Meter, base);
    SessionList = new SessionListRegion(
        Meter, Env, [this] { return Secondary.PauseTick(); },
        [this](bool wasTicking) { Secondary.ResumeTick(wasTicking); }, base);
    connect(SessionList, &SessionListRegion::AboutClicked, &Secondary, &SecondaryWindows::OpenAbout);
    CreateButtonBars(base, *pnlDigiBase, Secondary);
    ConnectSecondaryWindows();

    PopupMenu = CreateMainMenuAndKeys(*this);
    SkinAccessibility::SetReadingOrder(*this);
}

void TfmMain::CreateTopPanel(QWidget* base)
{
    auto* skin = new DragPicture(base);
    skin->setObjectName(QStringLiteral("imgSkin"));
    skin->setGeometry(0, 0, 392, 130);
    skin->DrawPictureWhenShown(SkinArt::SkinPicture);
    QLabel* btnVersion = Caption(skin, QStringLiteral("btnVersion"), QRect(262, 98, 110, 16),
                                 QStringLiteral("version ") + ProgramVersion);
    btnVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPushButton* btnMinimise = Button(skin, QStringLiteral("btnMinimise"), QStringLiteral("_"), QRect(334, 8, 22, 18));
    btnMinimise->setToolTip(QStringLiteral("Hide to the notification area"));
    btnMinimise->setAccessibleName(QStringLiteral("Hide to notification area"));
    connect(btnMinimise, &QPushButton::clicked, this, &TfmMain::ToggleMainWindow);
    QPushButton* btnClose = Button(skin, QStringLiteral("btnClose"), QStringLiteral("X"), QRect(360, 8, 22, 18));
    btnClose->setToolTip(QStringLiteral("Exit Tallybird"));
    btnClose->setAccessibleName(QStringLiteral("Exit Tallybird"));
    connect(btnClose, &QPushButton::clicked, this, &TfmMain::btnCloseClick);

    pnlDigiBase = new DisplayArea(Meter, skin);
    connect(&pnlDigiBase->Time(), &TimePanel::SetClockClicked, &Secondary, &SecondaryWindows::OpenClock);
    connect(pnlDigiBase, &DisplayArea::HiddenPanelsMade, this, &TfmMain::ConnectHiddenPanels);
}

// Made after the window's first paint, the hidden panels catch up with what they would have been
// shown since the start.
void TfmMain::ConnectHiddenPanels()
{
    NetworkPanel& network = pnlDigiBase->Network();
    connect(&network, &NetworkPanel::RefreshPublicClicked, this, [this] { Meter.btnRefrshExtIpClick(); });
    connect(&network, &NetworkPanel::ShowMapClicked, &Secondary, &SecondaryWindows::OpenAddressMap);
    connect(&network, &NetworkPanel::ShowHistoryClicked, &Secondary, &SecondaryWindows::OpenIPHistory);
    connect(&pnlDigiBase->Totals(), &TotalsPanel::RxColorClicked, this, [this] { StepColor(Direction::Download); });
    connect(&pnlDigiBase->Totals(), &TotalsPanel::TxColorClicked, this, [this] { StepColor(Direction::Upload); });
    ApplyColors();
    pnlDigiBase->Totals().ShowTotals();
    ShowQuota();
    ShowAddresses();
    SkinAccessibility::SetReadingOrder(*this);
}

void TfmMain::ConnectSecondaryWindows()
{
    connect(&Secondary, &SecondaryWindows::SmallWindowLeft, this, &TfmMain::ShowMainWindow);
    // With both windows hidden and the tray icon too, nothing would lead back to the program:
    // the icon comes up, or, without a notification area, the main window itself.
    connect(&Secondary, &SecondaryWindows::SmallWindowClosed, this, [this] {
        if (Env.Tray().IsAvailable())
            HideToTray();
        else
            ShowMainWindow();
    });
    connect(&Secondary, &SecondaryWindows::TransparencyChanged, this, &TfmMain::ApplyTransparency);
    connect(&Secondary, &SecondaryWindows::SettingsSaved, this, &TfmMain::ApplyColors);
    // The exit path keeps the session, the quota and the settings; nobody waits on a box.
    connect(&Secondary, &SecondaryWindows::EssentialUpdateRefused, this, &TfmMain::ExitOnRequest);
    connect(&Exit, &ExitSequence::Completed, this, &TfmMain::ExitCompleted);
}

void TfmMain::ShowAtStart()
{
    HiddenInTray = false;
    if (Meter.Settings().Minimised == 1) {
        HideToTray();
        // A window never shown gets no hide event.
        if (!isVisible())
            Meter.ShowMainGraphs(false);
        // No paint is coming to wait for.
        QMetaObject::invokeMethod(this, &TfmMain::CompleteWindow, Qt::QueuedConnection);
    } else
        ShowMainWindow();
    // A message box blocks the code that opens it: opened from the event loop, it leaves the
    // signals and the tick running.
    QMetaObject::invokeMethod(this, &TfmMain::ShowStartupProblems, Qt::QueuedConnection);
}

void TfmMain::ShowStartupProblems()
{
    if (const QStringList problems = Meter.TakeStartupProblems(); !problems.isEmpty())
        Env.ShowError(this, problems.join(QStringLiteral("\n\n")));
}

// A long history takes a while to lay out in the list, and the hidden panels are not seen at
// first; the window's first paint waits for neither, and the tick, which starts after the
// animation, finds both ready.
void TfmMain::CompleteWindow()
{
    if (!CompletionPending)
        return;
    CompletionPending = false;
    SessionList->FillSessionList();
    pnlDigiBase->MakeHiddenPanels();
    emit WindowCompleted();
}

void TfmMain::tmrAnimTimer()
{
    CompleteWindow();
    if (Meter.AnimationStep()) {
        tmrSecTimer.start();
        // Nothing is left for the animation timer to do; stopping it spares a wake-up every 200 ms.
        tmrAnim.stop();
    }
    Rates->RepaintBars();
}

void TfmMain::tmrSecTimerTimer()
{
    Meter.Tick();
}

void TfmMain::ShowCounterTotal()
{
    if (pnlDigiBase->HasHiddenPanels())
        pnlDigiBase->Counter().ShowTotal();
}

void TfmMain::ShowGraph()
{
    Graph->ShowGraph();
    if (TfmTBSmall* small = Secondary.Small(); small && Meter.SmallGraphsShown())
        small->ShowGraph();
}

void TfmMain::ShowRates()
{
    // Hidden, the texts wait for the show event.
    if (isVisible()) {
        Rates->ShowRates();
        if (pnlDigiBase->HasHiddenPanels())
            pnlDigiBase->Totals().ShowTotals();
    }
    if (TfmTBSmall* small = Secondary.Small(); small && Meter.SmallGraphsShown())
        small->ShowRates();
}

void TfmMain::ShowTrayImage(int index)
{
    SetTrayIconImage(index);
}

void TfmMain::ShowQuota()
{
    if (pnlDigiBase->HasHiddenPanels())
        pnlDigiBase->Quota().ShowQuota();
}

void TfmMain::ShowQuotaReached()
{
    SelectPanel(DisplayArea::PanelQuota);
    pnlDigiBase->Quota().ShowReached();
}

void TfmMain::ShowTime(const QTime& time)
{
    pnlDigiBase->Time().ShowTime(time);
}

void TfmMain::ShowDuration(double days)
{
    if (ReportWindow* reports = Secondary.Reports())
        reports->LiveUpdate(days, Meter.Rates().SessionTx, Meter.Rates().SessionRx);
    pnlDigiBase->Time().ShowDuration(days);
}

void TfmMain::ShowAddresses()
{
    if (!pnlDigiBase->HasHiddenPanels())
        return;
    pnlDigiBase->Network().ShowLocal(Meter.LocalDisplay());
    pnlDigiBase->Network().ShowPublic(Meter.PublicDisplay());
}

void TfmMain::ShowUpdateOffer(UpdateOffer offer)
{
    Secondary.OfferUpdate(offer);
}

void TfmMain::SetTrayIconImage(int index)
{
    Env.Tray().SetIcon(SkinArt::TrayIcon(index));
}

void TfmMain::StepColor(Direction direction)
{
    StepColorScheme(Meter.Settings(), direction);
    ApplyColors();
}

void TfmMain::ApplyColors()
{
    const QColor received = FromColorRef(Meter.Settings().iColorRxHigh);
    const QColor sent = FromColorRef(Meter.Settings().iColorTxHigh);
    Rates->SetRxColor(received);
    Rates->SetTxColor(sent);
    if (pnlDigiBase->HasHiddenPanels()) {
        pnlDigiBase->Totals().SetRxColor(received);
        pnlDigiBase->Totals().SetTxColor(sent);
    }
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

void TfmMain::ApplyWindowStyle()
{
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (Meter.Settings().OnTop == 1)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    ApplyTransparency();
}

void TfmMain::ApplyTransparency()
{
    setWindowOpacity(WindowOpacity(Meter.Settings().Transparancy));
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    SettingsRecord& prefs = Meter.Settings();
    const QRect frame = geometry();
    prefs.Top = frame.top();
    prefs.Left = frame.left();
    prefs.Width = frame.width();
    prefs.Height = frame.height();

    if (!Exit.Requested()) {
        Exit.SaveSettingsReporting();
        event->ignore();
        HideToTray();
        return;
    }
    // Ending the run closes the small window too, which keeps where it was.
    Secondary.KeepSmallWindowBounds();
    event->accept();
    Exit.Run(
        [this] {
            tmrSecTimer.stop();
            tmrAnim.stop();
        },
        [this] { pnlDigiBase->Time().ShowStopped(); });
}

void TfmMain::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu->popup(event->globalPos());
}

void TfmMain::showEvent(QShowEvent*)
{
    Meter.ShowMainGraphs(true);
    Rates->ShowRates();
    if (pnlDigiBase->HasHiddenPanels())
        pnlDigiBase->Totals().ShowTotals();
}

// Hidden in the tray, minimised or swapped for the small window, the graphs wait for the next show.
void TfmMain::hideEvent(QHideEvent*)
{
    Meter.ShowMainGraphs(false);
}

void TfmMain::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::black);
    // Queued, the rest of the window is made once this paint has reached the screen.
    if (CompletionPending)
        QMetaObject::invokeMethod(this, &TfmMain::CompleteWindow, Qt::QueuedConnection);
}
