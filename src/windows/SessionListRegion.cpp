// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionListRegion.h"

#include "CsvExport.h"
#include "DialogSkin.h"
#include "Environment.h"
#include "MainParts.h"
#include "MeterModel.h"
#include "Settings.h"
#include "SessionTable.h"
#include "SkinArt.h"
#include "SkinWidgets.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <array>
#include <utility>

using namespace MainParts;

namespace {

const QRect ListPlace(4, 19, 384, 114);
const QColor ListBorder(0x3C, 0x41, 0x48);
const QColor ListBackground(0x1D, 0x1D, 0x1D);
const QColor ScrollBarTrack(0x19, 0x19, 0x19);
const QColor ScrollBarEdge(0x2B, 0x2B, 0x2B);
const QColor IdleHandle(0x23, 0x23, 0x23);
constexpr int ScrollBarWidth = 16;
constexpr int HandleRadius = 3;

// The seven markers are filled in order by the single arg call, so reordering either the markers
// or the arguments would swap colours and sizes.
QString ListStyle()
{
    return QStringLiteral("QTableView { background: %1; color: #D0D0D0; border: 1px solid %2;"
                          " font-family: 'DejaVu Sans'; font-size: 10px; }"
                          "QTableView::item:selected { background: #5E0000; color: #FFFFFF; }"
                          "QScrollBar:vertical { background: %3; width: %4px; margin: 0; border-left: 1px solid %5; }"
                          "QScrollBar::handle:vertical { background: #3C4148; min-height: 18px; margin: 2px 3px;"
                          " border-radius: %6px; }"
                          "QScrollBar::handle:vertical:hover { background: #5A5F66; }"
                          "QScrollBar::handle:vertical:disabled { background: %7; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(ListBackground.name(), ListBorder.name(), ScrollBarTrack.name(), QString::number(ScrollBarWidth),
             ScrollBarEdge.name(), QString::number(HandleRadius), IdleHandle.name());
}

} // namespace

// The empty list as its style sheet draws it: the frame, and the scroll bar with nothing to
// scroll, its handle inset 3 pixels from the sides and 2 from the ends. The window's first paint
// shows it while the list itself is not made yet.
class SessionListRegion::EmptyListPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // With ListPlace's 384 by 114 pixels, the bar starts at 384 - 1 - 16 = 367, 1 down and 112
    // high. Its 1-pixel edge is at 367, and the track runs from 368, 15 wide. The handle then
    // covers 371 to 379 across and 3 to 110 down.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ListBorder);
        painter.fillRect(rect().adjusted(1, 1, -1, -1), ListBackground);
        const QRect bar(width() - 1 - ScrollBarWidth, 1, ScrollBarWidth, height() - 2);
        painter.fillRect(bar.x(), bar.y(), 1, bar.height(), ScrollBarEdge);
        const QRect track = bar.adjusted(1, 0, 0, 0);
        painter.fillRect(track, ScrollBarTrack);
        // Only the handle's rounded corners need smoothing; the rectangles before it lie on whole
        // pixels.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(RoundedPath(QRectF(track).adjusted(3, 2, -3, -2), HandleRadius), IdleHandle);
    }
};

SessionListRegion::SessionListRegion(MeterModel& model, Environment& environment, std::function<bool()> pauseTick,
                                     std::function<void(bool)> resumeTick, QWidget* parent)
    : QWidget(parent), Model(model), Env(environment), PauseTick(std::move(pauseTick)),
      ResumeTick(std::move(resumeTick)), SessionRows(model.Records())
{
    // The region sits 400 down in the main window: the 136-pixel list panel plus the 29-pixel
    // button bar make its 165.
    setGeometry(0, 400, 392, 165);
    QWidget* panel = ColoredPanel(this, QRect(0, 0, 392, 136), BasePanelColor);
    // The list and its hidden headers take the panel's font when they are made: the list's own,
    // which the buttons load too, not the desktop's, which nothing else here uses.
    panel->setFont(ButtonLook().Font);
    // The caption strip over the columns: dates and times left-aligned, the figures right-aligned
    // like the columns beneath them.
    const std::array<std::pair<const char*, QRect>, 5> captions{{{"Date", QRect(9, 3, 72, 14)},
                                                                 {"Time", QRect(85, 3, 68, 14)},
                                                                 {"Duration", QRect(153, 3, 68, 14)},
                                                                 {"Upload", QRect(225, 3, 68, 14)},
                                                                 {"Download", QRect(297, 3, 72, 14)}}};
    for (const auto& [caption, place] : captions) {
        QLabel* label = SkinLabel(panel, QStringLiteral("lblLogCaption") + QString::fromLatin1(caption), place, 10,
                                  true, CaptionColor);
        label->setText(QString::fromLatin1(caption));
        // Time, at 85, stays left-aligned; Duration, at 153, is the first caption aligned right.
        if (place.x() > 100)
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The list is made after the window's first paint; until then a picture of it stands in.
    ListStandIn = new EmptyListPicture(panel);
    ListStandIn->setGeometry(ListPlace);

    // The bar starts at 136, right under the panel, and fills the region's last 29 pixels.
    QWidget* bottom = ColoredPanel(this, QRect(0, 136, 392, 29), Qt::black);
    QPushButton* btnExport =
        Button(bottom, QStringLiteral("btnExport"), QStringLiteral("Export"), QRect(10, 5, 64, 19));
    connect(btnExport, &QPushButton::clicked, this, &SessionListRegion::btnExportClick);
    QPushButton* btnClear =
        Button(bottom, QStringLiteral("btnClear"), QStringLiteral("Clear"), QRect(80, 5, 64, 19));
    connect(btnClear, &QPushButton::clicked, this, &SessionListRegion::btnClearClick);
    QPushButton* btnDelete =
        Button(bottom, QStringLiteral("btnDelete"), QStringLiteral("Delete"), QRect(150, 5, 64, 19));
    connect(btnDelete, &QPushButton::clicked, this, &SessionListRegion::btnDeleteClick);
    QPushButton* btnAbout1 =
        Button(bottom, QStringLiteral("btnAbout1"), QStringLiteral("About"), QRect(220, 5, 64, 19));
    connect(btnAbout1, &QPushButton::clicked, this, &SessionListRegion::AboutClicked);
    // A click opens the product address through the Environment, and the same address is the
    // tooltip.
    auto* webLink = new ClickablePicture(SkinArt::WebLinkPicture, bottom,
                                         [this] { Env.OpenUrl(QUrl(SettingsStore::ProductWebAddress)); });
    webLink->setObjectName(QStringLiteral("imgWebLink"));
    webLink->setGeometry(286, 5, 96, 19);
    webLink->setToolTip(SettingsStore::ProductWebAddress);
    webLink->setAccessibleName(QStringLiteral("Visit the Tallybird web site"));
}

void SessionListRegion::MakeList()
{
    lvLog = new SessionTable(ListStandIn->parentWidget());
    lvLog->setObjectName(QStringLiteral("lvLog"));
    lvLog->setGeometry(ListPlace);
    lvLog->setModel(&SessionRows);
    // The keyboard reaches it with Tab, and Tab goes on to the buttons; a click leaves it
    // without the focus, as it always was.
    lvLog->setFocusPolicy(Qt::TabFocus);
    LetTabLeaveList(*lvLog);
    lvLog->setAccessibleName(QStringLiteral("Sessions"));
    lvLog->setStyleSheet(ListStyle());
    // 76 + 72 + 72 + 72 + 74 = 366 pixels of columns. With the 16-pixel scroll bar and the 2
    // border pixels, that fills ListPlace's 384.
    const std::array<int, SessionListModel::MainColumnCount> widths{76, 72, 72, 72, 74};
    for (int column = 0; column < SessionListModel::MainColumnCount; ++column)
        lvLog->setColumnWidth(column, widths[column]);
    lvLog->show();
    delete ListStandIn;
    ListStandIn = nullptr;
}

void SessionListRegion::FillSessionList()
{
    // Only the first call builds the list; later ones reuse it.
    if (!lvLog)
        MakeList();
    // The rows must be filled before ShowNewest, which measures row 0 and scrolls to the last row.
    SessionRows.Fill();
    lvLog->ShowNewest();
}

void SessionListRegion::btnExportClick()
{
    // When ExportList returns false, neither the ticker message nor the completion message
    // appears.
    if (!CsvExport::ExportList(Env, window(), SessionRows, PauseTick, ResumeTick))
        return;
    Model.PostTickerMessage(QStringLiteral("Log file exported"));
    Env.ShowMessage(window(), CsvExport::CompleteMessage);
}

void SessionListRegion::btnDeleteClick()
{
    // Before the list is made nothing can be selected.
    if (!lvLog)
        return;
    // The table allows one selected row at most, so the first is the only one.
    const QModelIndexList selected = lvLog->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // The view's row number is used directly as the record index, which ties the list's row order
    // to Model.Records().
    const int row = selected.first().row();
    const std::optional<const TAccessLog> record = Model.Records().RecordAt(row);
    // With no record at that row, nothing is asked and nothing is deleted.
    if (!record || !Env.AskYesNo(window(), SessionRecorder::DeleteQuestion(*record)))
        return;
    try {
        // A failure is reported, but the list is still refilled below, so it shows whatever the
        // records now hold.
        Model.DeleteRecord(row);
    } catch (const LogFileError& error) {
        Env.ShowError(window(),
                      QStringLiteral("The log entry could not be deleted: ") + QString::fromLocal8Bit(error.what()));
    }
    FillSessionList();
}

void SessionListRegion::btnClearClick()
{
    if (!Env.AskYesNo(window(), QStringLiteral("This will clear the log file.  Continue?")))
        return;
    // The tick stays paused through the clear and the refill. wasTicking lets ResumeTick restart
    // it only if it was running.
    const bool wasTicking = PauseTick();
    QString failure;
    // The error text is kept rather than shown at once, so the list is refilled and the tick
    // resumed before the error dialog appears.
    try {
        Model.ClearLog();
    } catch (const LogFileError& error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    FillSessionList();
    ResumeTick(wasTicking);
    if (!failure.isEmpty())
        Env.ShowError(window(), QStringLiteral("The log file could not be cleared: ") + failure);
}
