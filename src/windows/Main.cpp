// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main.h"

#include "ColorSchemes.h"
#include "CounterPanel.h"
#include "Environment.h"
#include "Globals.h"
#include "GraphRegion.h"
#include "MainParts.h"
#include "NetworkPanel.h"
#include "ModuleLoader.h"
#include "QuotaPanel.h"
#include "RatesRegion.h"
#include "SessionListRegion.h"
#include "SkinArt.h"
#include "SkinWidgets.h"
#include "TBAbout.h"
#include "TBAdapters.h"
#include "TBSettings.h"
#include "TBShowIPs.h"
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

#include <array>
#include <memory>
#include <cstdio>

using namespace MainParts;

namespace {

const QString ExitQuestion = QStringLiteral("This will exit Tallybird. Proceed?");

} // namespace

TfmMain::TfmMain(Environment& environment, QWidget* parent)
    : QWidget(parent), Env(environment), Meter(environment, *this)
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
    ApplyRxColor();
    ApplyTxColor();
    if (const std::optional<QPoint> position = RestoredPosition(Meter.Settings(), size()))
        move(*position);
    ApplyWindowStyle();
    SetTrayIconImage(TrayImageFor(Meter.CurrentRates().Rx, Meter.CurrentRates().Tx));
    ExitRequested = false;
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
    connect(Rates, &RatesRegion::RxColorClicked, this, &TfmMain::btnRxColorClick);
    connect(Rates, &RatesRegion::TxColorClicked, this, &TfmMain::btnTxColorClick);
    Graph = new GraphRegion(Meter, base);
    SessionList = new SessionListRegion(
        Meter, Env, [this] { return PauseTick(); }, [this](bool wasTicking) { ResumeTick(wasTicking); }, base);
    connect(SessionList, &SessionListRegion::AboutClicked, this, &TfmMain::btnAbout1Click);
    CreateButtonBars(base);

    PopupMenu = SkinnedMenu(this);
    PopupMenu->addAction(QStringLiteral("Show/Hide"), this, &TfmMain::ToggleMainWindow);
    PopupMenu->addSeparator();
    PopupMenu->addAction(QStringLiteral("&About..."), this, &TfmMain::btnAbout1Click);
    PopupMenu->addAction(QStringLiteral("E&xit"), this, &TfmMain::itemExitClick);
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
    connect(btnMinimise, &QPushButton::clicked, this, &TfmMain::ToggleMainWindow);
    QPushButton* btnClose = Button(skin, QStringLiteral("btnClose"), QStringLiteral("X"), QRect(360, 8, 22, 18));
    btnClose->setToolTip(QStringLiteral("Exit Tallybird"));
    connect(btnClose, &QPushButton::clicked, this, &TfmMain::btnCloseClick);

    pnlDigiBase = new DisplayArea(Meter, skin);
    connect(&pnlDigiBase->Time(), &TimePanel::SetClockClicked, this, &TfmMain::btnSetClockClick);
    connect(pnlDigiBase, &DisplayArea::HiddenPanelsMade, this, &TfmMain::ConnectHiddenPanels);
}

// Made after the window's first paint, the hidden panels catch up with what they would have been
// shown since the start.
void TfmMain::ConnectHiddenPanels()
{
    NetworkPanel& network = pnlDigiBase->Network();
    connect(&network, &NetworkPanel::RefreshPublicClicked, this, [this] { Meter.btnRefrshExtIpClick(); });
    connect(&network, &NetworkPanel::ShowMapClicked, this, &TfmMain::btnIPLookupClick);
    connect(&network, &NetworkPanel::ShowHistoryClicked, this, &TfmMain::btnShowIPHistoryClick);
    connect(&pnlDigiBase->Totals(), &TotalsPanel::RxColorClicked, this, &TfmMain::btnRxColorClick);
    connect(&pnlDigiBase->Totals(), &TotalsPanel::TxColorClicked, this, &TfmMain::btnTxColorClick);
    ApplyRxColor();
    ApplyTxColor();
    pnlDigiBase->Totals().ShowTotals();
    ShowQuota();
    ShowAddresses();
}

void TfmMain::CreateButtonBars(QWidget* base)
{
    QWidget* bar1 = ColoredPanel(base, QRect(0, 128, 392, 32), ButtonBarColor);
    bar1->lower();
    const std::array<std::pair<const char*, int>, 5> panels{{{"Time", DisplayArea::PanelTime},
                                                             {"Totals", DisplayArea::PanelTotals},
                                                             {"Network", DisplayArea::PanelNetwork},
                                                             {"Quota", DisplayArea::PanelQuota},
                                                             {"Counter", DisplayArea::PanelCounter}}};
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
    QPushButton* btnReport =
        Button(bar2, QStringLiteral("btnReport"), QStringLiteral("Reports"), QRect(86, 3, 70, 19));
    connect(btnReport, &QPushButton::clicked, this, &TfmMain::btnReportClick);
    QPushButton* btnSmallWindow =
        Button(bar2, QStringLiteral("btnSmallWindow"), QStringLiteral("Small Window"), QRect(11, 3, 70, 19));
    connect(btnSmallWindow, &QPushButton::clicked, this, &TfmMain::btnSmallWindowClick);
    QPushButton* btnSettings =
        Button(bar2, QStringLiteral("btnSettings"), QStringLiteral("Settings"), QRect(236, 3, 70, 19));
    connect(btnSettings, &QPushButton::clicked, this, &TfmMain::btnSettingsClick);
}

void TfmMain::btnSmallWindowClick()
{
    // Made at the first press: most runs never open it, and they pay neither its widgets nor its
    // images.
    if (!Small) {
        Small = std::make_unique<TfmTBSmall>(Meter);
        connect(Small.get(), &TfmTBSmall::CloseClicked, this, &TfmMain::ReturnFromSmallWindow);
        connect(Small.get(), &TfmTBSmall::Closed, this, &TfmMain::SmallWindowClosed);
    }
    Small->setGeometry(SmallWindowBounds(Meter.Settings(), pos()));
    Meter.Settings().iSmallShow = 1;
    // A plain hide: the tray icon stays as it is.
    hide();
    Small->show();
    Small->raise();
}

void TfmMain::ReturnFromSmallWindow()
{
    Meter.Settings().iSmallShow = 0;
    Small->hide();
    ShowMainWindow();
}

void TfmMain::SmallWindowClosed()
{
    // With both windows hidden and the tray icon too, nothing would lead back to the program:
    // the icon comes up, or, without a notification area, the main window itself.
    if (Env.Tray().IsAvailable())
        HideToTray();
    else
        ShowMainWindow();
}

void TfmMain::btnReportClick()
{
    if (!ReportsWindow) {
        QString error;
        if (!MakeReportWindow)
            MakeReportWindow = LoadReportModule(ModuleFolders(), &error);
        if (!MakeReportWindow) {
            Env.ShowError(this, QStringLiteral("The reports could not be opened: ") + error);
            return;
        }
        ReportsWindow = MakeReportWindow({Meter.Records(), Env, [this] { return PauseTick(); },
                                          [this](bool wasTicking) { ResumeTick(wasTicking); }, this});
    }
    ReportsWindow->show();
    ReportsWindow->raise();
    ReportsWindow->activateWindow();
    ReportsWindow->ShowReports();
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
    if (Small && Meter.SmallGraphsShown())
        Small->ShowGraph();
}

void TfmMain::ShowRates()
{
    // Hidden, the texts wait for the show event.
    if (isVisible()) {
        Rates->ShowRates();
        if (pnlDigiBase->HasHiddenPanels())
            pnlDigiBase->Totals().ShowTotals();
    }
    if (Small && Meter.SmallGraphsShown())
        Small->ShowRates();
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
    if (ReportsWindow)
        ReportsWindow->LiveUpdate(days, Meter.Rates().SessionTx, Meter.Rates().SessionRx);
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
    // The box texts break their lines with a carriage return, which Qt's boxes do not.
    const auto text = [](QString message) { return message.replace(u'\r', u'\n'); };
    switch (offer) {
    case UpdateOffer::Update:
        if (Env.AskYesNo(this, text(UpdateCheck::UpdateQuestion)))
            Env.OpenUrl(QUrl(Meter.UpdatePage()));
        break;
    case UpdateOffer::EssentialUpdate:
        if (Env.AskYesNo(this, text(UpdateCheck::EssentialQuestion)))
            Env.OpenUrl(QUrl(Meter.UpdatePage()));
        else
            // The exit path keeps the session, the quota and the settings; nobody waits on a box.
            RequestExit(ExitReporting::StandardError);
        break;
    case UpdateOffer::LatestVersion:
        Env.ShowMessage(this, UpdateCheck::LatestVersionMessage);
        break;
    case UpdateOffer::None:
        break;
    }
}

void TfmMain::btnIPLookupClick()
{
    if (const QString page = Meter.GeoLookupPage(); !page.isEmpty())
        Env.OpenUrl(QUrl(page));
}

void TfmMain::btnShowIPHistoryClick()
{
    TfmTBShowIPs window(Meter.History(), Env, [this] { return PauseTick(); },
                        [this](bool wasTicking) { ResumeTick(wasTicking); }, this);
    if (window.exec() == QDialog::Accepted)
        Meter.History().LoadIPHistory();
}

void TfmMain::SetTrayIconImage(int index)
{
    Env.Tray().SetIcon(SkinArt::TrayIcon(index));
}

void TfmMain::btnRxColorClick()
{
    StepColorScheme(Meter.Settings(), Direction::Download);
    ApplyRxColor();
}

void TfmMain::btnTxColorClick()
{
    StepColorScheme(Meter.Settings(), Direction::Upload);
    ApplyTxColor();
}

void TfmMain::ApplyRxColor()
{
    const QColor color = FromColorRef(Meter.Settings().iColorRxHigh);
    Rates->SetRxColor(color);
    if (pnlDigiBase->HasHiddenPanels())
        pnlDigiBase->Totals().SetRxColor(color);
}

void TfmMain::ApplyTxColor()
{
    const QColor color = FromColorRef(Meter.Settings().iColorTxHigh);
    Rates->SetTxColor(color);
    if (pnlDigiBase->HasHiddenPanels())
        pnlDigiBase->Totals().SetTxColor(color);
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

void TfmMain::btnSetClockClick()
{
    QString error;
    if (!MakeClockWindow)
        MakeClockWindow = LoadClockModule(ModuleFolders(), &error);
    if (!MakeClockWindow) {
        Env.ShowError(this, QStringLiteral("The clock window could not be opened: ") + error);
        return;
    }
    const SettingsRecord& settings = Meter.Settings();
    std::unique_ptr<ClockWindow> window(
        MakeClockWindow({Env, SettingsStore::TimeServerHost(settings), SettingsStore::TimeServerPort(settings), this}));
    window->exec();
}

void TfmMain::btnAdaptersClick()
{
    TfmTBAdapters dialog(
        Meter.Settings(), Meter.AvailableAdapters(), [this] { SaveSettingsReporting(); }, this);
    dialog.exec();
}

void TfmMain::btnAbout1Click()
{
    TfmTBAbout dialog(Meter.Settings(), Env, this);
    dialog.exec();
}

void TfmMain::btnSettingsClick()
{
    TfmTBSettings dialog(
        Meter.Settings(), Env.Now().date(), [this] { ApplyTransparency(); }, [this] { CheckNowForUpdate(); }, this);
    if (dialog.exec() == QDialog::Accepted) {
        ApplyTxColor();
        ApplyRxColor();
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

void TfmMain::SaveSettingsReporting()
{
    QString error;
    // Told once a run: every hide to the tray writes the settings.
    if (!Meter.SaveSettings(&error) && !SettingsErrorReported) {
        SettingsErrorReported = true;
        Env.ShowError(this, QStringLiteral("The settings could not be saved: %1").arg(error));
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
    SettingsRecord& prefs = Meter.Settings();
    const QRect frame = geometry();
    prefs.Top = frame.top();
    prefs.Left = frame.left();
    prefs.Width = frame.width();
    prefs.Height = frame.height();

    if (!ExitRequested) {
        SaveSettingsReporting();
        event->ignore();
        HideToTray();
        return;
    }
    // Ending the run closes the small window too, which keeps where it was.
    if (Small && Small->isVisible())
        Small->StoreBounds();
    event->accept();
    ShutDown();
}

void TfmMain::ShutDown()
{
    ShuttingDown = true;
    Meter.StopChannel();
    tmrSecTimer.stop();
    tmrAnim.stop();
    const bool logging = Meter.Sessions().Logging();
    const QStringList failures = Meter.Finish();
    if (logging)
        pnlDigiBase->Time().ShowStopped();
    Env.Tray().SetVisible(false);

    ExitStatus = failures.isEmpty() ? 0 : 1;
    for (const QString& failure : failures)
        std::fprintf(stderr, "tallybird: %s\n", qPrintable(failure));
    if (!failures.isEmpty() && Reporting == ExitReporting::MessageBox)
        Env.ShowError(this, QStringLiteral("Tallybird could not save everything before it ended:\n\n") +
                                failures.join(u'\n'));
    emit ExitCompleted();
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
