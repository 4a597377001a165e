// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBSetClock.h"

#include "DialogSkin.h"
#include "PagedDialog.h"
#include "Environment.h"
#include "Globals.h"
#include "GradientLabel.h"
#include "SkinArt.h"
#include "SkinWidgets.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

// Used both as the window title and as the caption drawn into the title picture.
const QString DialogTitle = QStringLiteral("Tallybird - Set Clock");
// Also compared as-is in ShowOutcome to skip an unchanged layout.
const QString Synchronised = QStringLiteral("Synch Successful");
const QColor GradientTop(255, 255, 0);
// The bottom colour is reused for the Spinner's turning arc.
const QColor GradientBottom(255, 128, 64);

// Beside the button: "Synch Successful", or why the clock was not set, which takes up to four
// lines there; a longer reason is set smaller until it fits.
constexpr QRect OutcomeArea(174, 152, 208, 56);
constexpr int OutcomeLargestPixels = 11;
// FitWrappedText steps down from 11 to 9 pixels and never below 9, even if the text still does not
// fit.
constexpr int OutcomeSmallestPixels = 9;
// Shared by the button, the "Please wait..." panel and the smallest height of the outcome label,
// so the three line up.
constexpr int ButtonHeight = 26;
// QRect::bottom() is y + height - 1 = 207, so the tip starts at 216. PanelHeight is 278, leaving
// 12 pixels under the 50-high tip frame.
constexpr int TipTop = OutcomeArea.bottom() + 9;
constexpr int PanelHeight = TipTop + 62;

// The [failed='true'] rule depends on a dynamic property. Style sheets only pick up its change
// after the label is repolished, as ShowOutcome does.
const QString StyleSheet =
    DialogButtonStyle +
    QStringLiteral(
        "QFrame#pnlBase { background: #3B3B3B; border: 1px solid #3C4148; }"
        "QFrame#pnlClock { background: #1D1D1D; border: 1px solid #3C4148; }"
        "QFrame#pnlTimes { background: #101010; border: 1px solid #3C4148; border-radius: 3px; }"
        "QFrame#pnlTip { background: #161616; border: none; border-left: 3px solid #5E0000; }"
        "QLabel { color: #C8C8C8; font-family: 'DejaVu Sans'; font-size: 11px; background: transparent; border: none; }"
        "QLabel[role='heading'] { color: #F0F0F0; font-size: 16px; font-weight: bold; }"
        "QLabel[role='caption'] { color: #8A8A8A; font-size: 10px; font-weight: bold; }"
        "QLabel[role='tip'] { color: #F0F0F0; font-weight: bold; }"
        "QLabel#lblSystemTime, QLabel#lblInternetTime { font-size: 22px; font-weight: bold; }"
        "QLabel#lblSynchSuccess { color: #7FD06A; font-weight: bold; }"
        "QLabel#lblSynchSuccess[failed='true'] { color: #FF8040; font-weight: normal; }"
        "QPushButton:disabled { color: #6A6A6A; }");

QLabel* Label(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry,
              const char* role = nullptr)
{
    return DialogLabel(parent, objectName, text, geometry, role);
}

QFrame* Frame(QWidget* parent, const QString& objectName, const QRect& geometry)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setGeometry(geometry);
    return frame;
}

// Shows "00:00:00" until ShowState sets a time. The internet label keeps it until a server time is
// valid.
GradientLabel* TimeLabel(QWidget* parent, const QString& objectName, const QRect& geometry)
{
    auto* label = new GradientLabel(QStringLiteral("00:00:00"), parent);
    label->setObjectName(objectName);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    label->setFont(font);
    label->SetGradient(GradientTop, GradientBottom);
    return label;
}

// Sets a word-wrapped label's text size, from largest down to smallest pixels, to the first at
// which its lines fit the room's height; the height they take.
int FitWrappedText(QLabel& label, const QSize& room, int largest, int smallest)
{
    // Example: suppose the text needs 70 pixels at 11, 60 at 10 and 60 at 9. The loop stops at 9
    // because it is the smallest size, and returns min(60, 56) = 56, so the text is clipped.
    for (int pixels = largest;; --pixels) {
        // The size goes into the label's own style sheet. ensurePolished applies it before the
        // height is measured.
        label.setStyleSheet(QStringLiteral("font-size: %1px;").arg(pixels));
        label.ensurePolished();
        const int height = label.heightForWidth(room.width());
        if (height <= room.height() || pixels <= smallest)
            return std::min(height, room.height());
    }
}

// The turning arc of "Please wait...": it turns only while it is shown.
class Spinner : public QWidget {
public:
    // The arc moves 30 degrees every 80 ms: 12 steps, or 960 ms, per full turn.
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        Turn.setInterval(80);
        connect(&Turn, &QTimer::timeout, this, [this] {
            Angle = (Angle + 30) % 360;
            update();
        });
    }

protected:
    // Starts and stops with visibility, so the timer runs only while ShowState shows pnlWait.
    void showEvent(QShowEvent*) override { Turn.start(); }
    void hideEvent(QHideEvent*) override { Turn.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by 2 pixels so the 3-pixel pen is not cut off at the widget's edge.
        const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(QColor(0x3C, 0x41, 0x48), 3));
        painter.drawEllipse(circle);
        painter.setPen(QPen(GradientBottom, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt's arc angles are in sixteenths of a degree. The negated start moves the 90-degree arc
        // clockwise as Angle grows.
        painter.drawArc(circle, -Angle * 16, 90 * 16);
    }

private:
    QTimer Turn;
    int Angle = 0;
};

} // namespace

// Steps gets the server, a callback that sets the system clock through the environment, and the
// current time. The lambda holds the environment by reference, so the environment must outlive the
// dialog.
TfmTBSetClock::TfmTBSetClock(Environment& environment, ClockSync::Server server, QWidget* parent)
    : ClockWindow(parent, Qt::Dialog | Qt::FramelessWindowHint), Env(environment),
      Steps(
          std::move(server),
          [&environment](const QDateTime& time, QString* reason) { return environment.SetSystemClock(time, reason); },
          environment.Now())
{
    setObjectName(QStringLiteral("TfmTBSetClock"));
    setWindowTitle(DialogTitle);
    setFixedSize(DialogWidth, DialogHeight);
    CreateControls();
    connect(&Steps, &ClockSync::Changed, this, &TfmTBSetClock::ShowState);
    // A failed exchange appears as an error box owned by this dialog. Every other change redraws
    // the dialog through ShowState.
    connect(&Steps, &ClockSync::ExchangeFailed, this, [this](const QString& message) { Env.ShowError(this, message); });
    // Called once now so the labels and button match Steps before the first tick.
    ShowState();
    // Steps.Step() is called once per second.
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TfmTBSetClock::Timer1Timer);
    Timer1.start();

    // Centred on the parent's screen, or on the primary screen when there is no parent. Without
    // any screen the position is left alone.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

void TfmTBSetClock::CreateControls()
{
    setStyleSheet(StyleSheet);
    // pnlBase covers the whole dialog and draws its 1-pixel border. The title picture is inset by
    // that pixel.
    QFrame* base = Frame(this, QStringLiteral("pnlBase"), rect());
    auto* title = new DragPicture(base);
    title->setObjectName(QStringLiteral("imgBarTop"));
    title->setGeometry(1, 1, DialogWidth - 2, 36);
    title->SetPicture(SkinArt::TitleBarPicture(title->size(), DialogTitle));

    QFrame* panel = Frame(base, QStringLiteral("pnlClock"), QRect(12, 46, DialogWidth - 24, PanelHeight));
    Label(panel, QStringLiteral("lblHeading"), QStringLiteral("Set Clock"), QRect(14, 8, 300, 22), "heading");
    QLabel* information =
        Label(panel, QStringLiteral("lblInformation"),
              QStringLiteral("Tallybird will connect to an internet time server to get the current time. Click the "
                             "'Update System Clock' to set the new system clock time."),
              QRect(14, 32, DialogWidth - 52, 46));
    information->setWordWrap(true);

    QFrame* times = Frame(panel, QStringLiteral("pnlTimes"), QRect(14, 82, DialogWidth - 52, 62));
    // Each time column is (420 - 52) / 2 = 184 pixels wide.
    const int half = (DialogWidth - 52) / 2;
    Label(times, QStringLiteral("lblSystemCaption"), QStringLiteral("Your System Time"), QRect(0, 4, half, 14),
          "caption")
        ->setAlignment(Qt::AlignCenter);
    Label(times, QStringLiteral("lblInternetCaption"), QStringLiteral("Internet Atomic Time"), QRect(half, 4, half, 14),
          "caption")
        ->setAlignment(Qt::AlignCenter);
    lblSystemTime = TimeLabel(times, QStringLiteral("lblSystemTime"), QRect(0, 20, half, 36));
    lblInternetTime = TimeLabel(times, QStringLiteral("lblInternetTime"), QRect(half, 20, half, 36));
    lblSystemTime->setAccessibleName(QStringLiteral("Your System Time"));
    lblInternetTime->setAccessibleName(QStringLiteral("Internet Atomic Time"));

    btnUpdateSystemClock = SkinButton(panel, QStringLiteral("btnUpdateSystemClock"),
                                      QStringLiteral("Update System Clock"), QRect(14, 152, 150, ButtonHeight));
    // Enter presses this button. The Close button below turns autoDefault off so it cannot take
    // Enter over.
    btnUpdateSystemClock->setDefault(true);
    connect(btnUpdateSystemClock, &QPushButton::clicked, this, &TfmTBSetClock::btnUpdateSystemClockClick);
    lblSynchSuccess = Label(panel, QStringLiteral("lblSynchSuccess"), QString(), OutcomeArea);
    lblSynchSuccess->setWordWrap(true);
    lblSynchSuccess->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lays the label out for the success text once. ShowState's first call then finds the same
    // text and flag and returns early, and the label stays hidden until there is an outcome.
    ShowOutcome(Synchronised, false);
    lblSynchSuccess->hide();
    pnlWait = new QWidget(panel);
    pnlWait->setObjectName(QStringLiteral("pnlWait"));
    // Takes the outcome's place at button height. ShowState decides which of the two is visible.
    pnlWait->setGeometry(OutcomeArea.x(), OutcomeArea.y(), OutcomeArea.width(), ButtonHeight);
    auto* spinner = new Spinner(pnlWait);
    spinner->setObjectName(QStringLiteral("imgSpinner"));
    spinner->setGeometry(0, 2, 22, 22);
    Label(pnlWait, QStringLiteral("lblPleaseWait"), QStringLiteral("Please wait..."), QRect(30, 0, 170, 26));
    pnlWait->hide();

    QFrame* tip = Frame(panel, QStringLiteral("pnlTip"), QRect(14, TipTop, DialogWidth - 52, 50));
    Label(tip, QStringLiteral("lblTipHeading"), QStringLiteral("Tip"), QRect(10, 4, 100, 14), "tip");
    QLabel* tipText = Label(tip, QStringLiteral("lblTip"),
                            QStringLiteral("You must have Administration or System privileges in order to update "
                                           "your computer's clock."),
                            QRect(10, 18, DialogWidth - 72, 30));
    tipText->setWordWrap(true);

    QPushButton* btnClose = SkinButton(base, QStringLiteral("btnClose"), QStringLiteral("Close"),
                                       QRect(DialogWidth - 98, DialogHeight - 38, 86, 28));
    btnClose->setAutoDefault(false);
    // Close rejects the modal dialog.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmTBSetClock::Timer1Timer()
{
    Steps.Step();
}

void TfmTBSetClock::btnUpdateSystemClockClick()
{
    Steps.Press();
}

void TfmTBSetClock::ShowState()
{
    // The system time is always refreshed. The internet time only once Steps says it is valid.
    lblSystemTime->setText(FormatLongTime(Steps.SystemTimeShown.time()));
    if (Steps.InternetTimeValid)
        lblInternetTime->setText(FormatLongTime(Steps.InternetTimeShown.time()));
    pnlWait->setVisible(Steps.Waiting());
    btnUpdateSystemClock->setEnabled(Steps.ButtonEnabled());
    const ClockSync::Outcome outcome = Steps.Shown();
    // Only NotSet counts as failed. With None, the success text is still set, but the label is
    // hidden.
    const bool failed = outcome == ClockSync::Outcome::NotSet;
    ShowOutcome(failed ? QStringLiteral("The system clock was not changed: ") + Steps.NotSetReason() : Synchronised,
                failed);
    lblSynchSuccess->setVisible(outcome != ClockSync::Outcome::None);
}

void TfmTBSetClock::ShowOutcome(const QString& text, bool failed)
{
    // Laid out again only when it changes: the state is shown every second.
    if (text == lblSynchSuccess->text() && lblSynchSuccess->property("failed").toBool() == failed)
        return;
    lblSynchSuccess->setText(text);
    // The full reason also goes into a tooltip, since at 9 pixels it may still be clipped.
    lblSynchSuccess->setToolTip(failed ? text : QString());
    lblSynchSuccess->setProperty("failed", failed);
    // Repolishing makes the style sheet apply the failed colour and weight.
    lblSynchSuccess->style()->unpolish(lblSynchSuccess);
    lblSynchSuccess->style()->polish(lblSynchSuccess);
    const int height =
        FitWrappedText(*lblSynchSuccess, OutcomeArea.size(), OutcomeLargestPixels, OutcomeSmallestPixels);
    // One line stands level with the button; more run down from its top.
    lblSynchSuccess->setGeometry(OutcomeArea.x(), OutcomeArea.y(), OutcomeArea.width(), std::max(ButtonHeight, height));
}
