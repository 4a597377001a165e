// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBReport.h"

#include "DialogSkin.h"
#include "Environment.h"
#include "ReportCharts.h"
#include "ReportMonthlyPage.h"
#include "ReportSessionLogPage.h"
#include "ReportSummaryPage.h"
#include "ReportYearlyPage.h"
#include "Settings.h"
#include "SkinArt.h"
#include "SkinWidgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QScreen>
#include <QStackedWidget>

namespace {

// Appended to the shared dialog button and list styles. Page buttons are picked out by their
// "role" property; the checked one gets a white caption and a dark red bar on its left edge.
const QString StyleSheet = DialogButtonStyle + DialogListStyle + QStringLiteral(
    "QLabel { font-family: 'DejaVu Sans'; background: transparent; }"
    "QPushButton[role='page'] { font-size: 13px; font-weight: bold; text-align: left; padding-left: 14px;"
    " border-radius: 4px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3A3A3A, stop:1 #1E1E1E); }"
    "QPushButton[role='page']:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
    " stop:0 #4A4A4A, stop:1 #2A2A2A); }"
    "QPushButton[role='page']:checked { color: #FFFFFF; border-left: 4px solid #5E0000;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4A4A4A, stop:1 #2E2E2E); }"
    "QComboBox { color: #E8E8E8; background: #2B2B2B; border: 1px solid #3C4148; border-radius: 2px;"
    " padding: 2px 6px; font-family: 'DejaVu Sans'; font-size: 11px;"
    " selection-background-color: #5E0000; selection-color: #FFFFFF; }"
    "QComboBox QAbstractItemView { color: #E8E8E8; background: #1D1D1D; border: 1px solid #3C4148;"
    " selection-background-color: #5E0000; selection-color: #FFFFFF; outline: none; }");

} // namespace

// The pages go into the stack in the same order as the ReportPage values, so one index selects the
// stack page, the button and the caption. Only the session log page receives the pause and resume
// callbacks.
TfmTBReport::TfmTBReport(const RecordList& records, Environment& environment, std::function<bool()> pauseTick,
                         std::function<void(bool)> resumeTick, QWidget* parent)
    : ReportWindow(parent, Qt::Window | Qt::FramelessWindowHint), Env(environment)
{
    setObjectName(QStringLiteral("TfmTBReport"));
    setWindowTitle(QStringLiteral("Tallybird Reports"));
    setFixedSize(WindowWidth, WindowHeight);
    setAutoFillBackground(true);
    // The window fills its own background with this black palette, so gaps between the child
    // panels show black.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setStyleSheet(StyleSheet);

    CreateTopBar();
    CreatePageButtons();
    pgControlBase = new QStackedWidget(this);
    pgControlBase->setObjectName(QStringLiteral("pgControlBase"));
    // Sits right of the 180-pixel button column and below the 30-pixel top bar. Its height is 648
    // - 30 = 618, ending where the bottom bar starts.
    pgControlBase->setGeometry(180, 30, 780, 618);
    SummaryPage = new ReportSummaryPage(records, environment);
    pgControlBase->addWidget(SummaryPage);
    MonthlyPage = new ReportMonthlyPage(records, environment);
    pgControlBase->addWidget(MonthlyPage);
    YearlyPage = new ReportYearlyPage(records, environment);
    pgControlBase->addWidget(YearlyPage);
    SessionLogPage = new ReportSessionLogPage(records, environment, std::move(pauseTick), std::move(resumeTick));
    pgControlBase->addWidget(SessionLogPage);
    // Made after the pages, the web link comes last on the keyboard's round.
    CreateBottomBar();

    // Despite the name, each animation step is 100 ms apart.
    tmr250.setInterval(100);
    connect(&tmr250, &QTimer::timeout, this, &TfmTBReport::tmr250Timer);
    // Each step of the animation stays 100 ms from the paint that shows it, the first one too,
    // however long the window takes to show.
    SummaryPage->SetBarsPainted([this] {
        // Calling start() on a running timer restarts its countdown. The check on isActive keeps a
        // paint after the last step from starting the timer again.
        if (Animation.FrameShown() && tmr250.isActive())
            tmr250.start();
    });

    // Centred on the primary screen's free area. Without a screen, the window stays where Qt puts
    // it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfmTBReport::~TfmTBReport() = default;

void TfmTBReport::CreateTopBar()
{
    auto* imgBarTop = new DragPicture(this);
    imgBarTop->setObjectName(QStringLiteral("imgBarTop"));
    imgBarTop->setGeometry(0, 0, WindowWidth, 30);
    imgBarTop->SetPicture(SkinArt::TitleBarPicture(imgBarTop->size(), QString()));
    ReportLabel(imgBarTop, QStringLiteral("lblTitle"), QRect(34, 6, 200, 18), QStringLiteral("Tallybird Reporting"), 13,
                true, QColor(0xF0, 0xF0, 0xF0));
    // Kept so ShowPage can change it. It starts with the Summary text because the first page shown
    // is Summary.
    lblActiveTabDesc = ReportLabel(imgBarTop, QStringLiteral("lblActiveTabDesc"), QRect(240, 7, 200, 16),
                                   QStringLiteral("[Summary Stats]"), 11, false, ReportCaptionColor);
    // The close button sits near the right edge: x = 960 - 30 = 930, ending at 952.
    QPushButton* btnClose =
        SkinButton(imgBarTop, QStringLiteral("btnClose"), QStringLiteral("X"), QRect(WindowWidth - 30, 6, 22, 18));
    btnClose->setAccessibleName(QStringLiteral("Close the reports"));
    // Closing only hides the window, so the pages and timer live on for the next showing.
    connect(btnClose, &QPushButton::clicked, this, &TfmTBReport::btnCloseClick);
    // Escape closes the window, as it closes a dialog.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &TfmTBReport::btnCloseClick);
}

void TfmTBReport::CreatePageButtons()
{
    // Listed in ReportPage order: the loop index is cast straight to that enum.
    const std::array<std::pair<const char*, const char*>, 4> buttons{{{"btnSummary", "Summary Stats"},
                                                                      {"btnMonthly", "Monthly Transfer"},
                                                                      {"btnYearlyTransfer", "Yearly Transfer"},
                                                                      {"btnSessionLog", "Session Log"}}};
    for (int page = 0; page < int(buttons.size()); ++page) {
        // The buttons are 76 pixels apart at y = 50, 126, 202 and 278. Each is 60 high, leaving
        // 16-pixel gaps.
        QPushButton* button =
            SkinButton(this, QString::fromLatin1(buttons[size_t(page)].first),
                       QString::fromLatin1(buttons[size_t(page)].second), QRect(10, 50 + page * 76, 160, 60));
        button->setProperty("role", QStringLiteral("page"));
        button->setCheckable(true);
        // Auto-exclusive checkable siblings: checking one button unchecks whichever page button
        // was checked.
        button->setAutoExclusive(true);
        connect(button, &QPushButton::clicked, this, [this, page] { ShowPage(ReportPage(page)); });
        PageButtons[size_t(page)] = button;
    }
}

void TfmTBReport::CreateBottomBar()
{
    // The bottom bar runs from y = 648 to 678, the window's full height.
    QWidget* bar = ColoredPanel(this, QRect(0, 648, WindowWidth, 30), QColor(0x1D, 0x1D, 0x1D));
    auto* lblWeb = new ClickablePicture(SkinArt::WebLinkPicture, bar,
                                        [this] { Env.OpenUrl(QUrl(SettingsStore::ProductWebAddress)); });
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    lblWeb->setAccessibleName(QStringLiteral("Visit the Tallybird web site"));
    // Right-aligned: x = 960 - 106 = 854, so the link ends 10 pixels from the edge.
    lblWeb->setGeometry(WindowWidth - 106, 6, 96, 19);
    lblWeb->setToolTip(SettingsStore::ProductWebAddress);
}

int TfmTBReport::CurrentPage() const
{
    // This index equals the ReportPage value because of the order in which the pages were added.
    return pgControlBase->currentIndex();
}

void TfmTBReport::ShowPage(ReportPage page)
{
    static const std::array<QString, 4> descriptions{
        QStringLiteral("[Summary Stats]"), QStringLiteral("[Monthly Transfer]"), QStringLiteral("[Yearly Transfer]"),
        QStringLiteral("[Session Log]")};
    // There is no range check, so page must be one of the four ReportPage values.
    pgControlBase->setCurrentIndex(page);
    // Needed when the page is chosen from code rather than by a click. Auto-exclusivity then
    // clears the other buttons.
    PageButtons[size_t(page)]->setChecked(true);
    lblActiveTabDesc->setText(descriptions[size_t(page)]);
}

void TfmTBReport::ShowReports()
{
    // Every showing returns to Summary and replays the animation before any page is loaded again.
    ShowPage(PageSummary);
    Animation.Start();
    SummaryPage->ShowPlaceholderBars(Animation);
    tmr250.start();
}

void TfmTBReport::tmr250Timer()
{
    // Waiting does nothing; Moved moves the bars and keeps ticking. Any other stage moves them
    // once more, stops the timer and loads all four pages.
    const ReportAnimation::Stage stage = Animation.Step();
    if (stage == ReportAnimation::Stage::Waiting)
        return;
    SummaryPage->MovePlaceholderBars(Animation);
    if (stage == ReportAnimation::Stage::Moved)
        return;
    // Stopped before loading, so Animating() reports false and the bars-painted callback cannot
    // restart the timer.
    tmr250.stop();
    SummaryPage->Load();
    MonthlyPage->Load();
    YearlyPage->Load();
    SessionLogPage->Load();
}

void TfmTBReport::LiveUpdate(double durationDays, qint64 sent, qint64 received)
{
    // Only the summary page gets the live totals, and it gets them whether or not the window is
    // visible.
    SummaryPage->LiveUpdate(durationDays, sent, received);
}

void TfmTBReport::btnExportClick()
{
    SessionLogPage->btnExportClick();
}
