// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionListRegion.h"

#include "CsvExport.h"
#include "Environment.h"
#include "MainParts.h"
#include "MeterModel.h"
#include "Settings.h"
#include "SkinArt.h"
#include "SkinWidgets.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>

#include <array>
#include <utility>

using namespace MainParts;

namespace {

// The session list's table. A table keeps nothing per row and places rows by arithmetic, so a
// long history opens at its end without every row being laid out first. Rows scroll one at a
// time and stay whole at the top wherever the list stands: at its end a table would line the
// last row up with the bottom and cut the top one, where the spare pixels belong under the
// last row.
class SessionTable : public QTableView {
public:
    using QTableView::QTableView;

    void doItemsLayout() override
    {
        QTableView::doItemsLayout();
        KeepTopRowWhole();
    }

protected:
    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        KeepTopRowWhole();
    }

    void updateGeometries() override
    {
        QTableView::updateGeometries();
        KeepTopRowWhole();
    }

private:
    // Scrolling by rows, the scroll bar's value is the top row.
    void KeepTopRowWhole()
    {
        const int offset = verticalHeader()->offset();
        verticalHeader()->setOffsetToSectionPosition(verticalScrollBar()->value());
        if (verticalHeader()->offset() != offset)
            viewport()->update();
    }
};

} // namespace

SessionListRegion::SessionListRegion(MeterModel& model, Environment& environment, std::function<bool()> pauseTick,
                                     std::function<void(bool)> resumeTick, QWidget* parent)
    : QWidget(parent), Model(model), Env(environment), PauseTick(std::move(pauseTick)),
      ResumeTick(std::move(resumeTick)), SessionRows(model.Records())
{
    setGeometry(0, 400, 392, 165);
    QWidget* panel = ColoredPanel(this, QRect(0, 0, 392, 136), BasePanelColor);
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
        if (place.x() > 100)
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    lvLog = new SessionTable(panel);
    lvLog->setObjectName(QStringLiteral("lvLog"));
    lvLog->setGeometry(4, 19, 384, 114);
    lvLog->setModel(&SessionRows);
    lvLog->horizontalHeader()->hide();
    lvLog->verticalHeader()->hide();
    lvLog->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lvLog->setShowGrid(false);
    lvLog->setWordWrap(false);
    lvLog->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    lvLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLog->setSelectionMode(QAbstractItemView::SingleSelection);
    lvLog->setFocusPolicy(Qt::NoFocus);
    lvLog->setStyleSheet(QStringLiteral(
        "QTableView { background: #1D1D1D; color: #D0D0D0; border: 1px solid #3C4148;"
        " font-family: 'DejaVu Sans'; font-size: 10px; }"
        "QTableView::item:selected { background: #5E0000; color: #FFFFFF; }"
        "QScrollBar:vertical { background: #191919; width: 16px; margin: 0; border-left: 1px solid #2B2B2B; }"
        "QScrollBar::handle:vertical { background: #3C4148; min-height: 18px; margin: 2px 3px; border-radius: 3px; }"
        "QScrollBar::handle:vertical:hover { background: #5A5F66; }"
        "QScrollBar::handle:vertical:disabled { background: #232323; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    // The columns fill the row beside the scroll bar, which always stands there, so a selected
    // row is highlighted across the whole list and the columns stay under their captions.
    lvLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lvLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvLog->horizontalHeader()->setStretchLastSection(false);
    const std::array<int, SessionListModel::MainColumnCount> widths{76, 72, 72, 72, 74};
    for (int column = 0; column < SessionListModel::MainColumnCount; ++column)
        lvLog->setColumnWidth(column, widths[column]);

    QWidget* bottom = ColoredPanel(this, QRect(0, 136, 392, 29), Qt::black);
    QPushButton* btnExport =
        Button(bottom, QStringLiteral("btnExport"), QStringLiteral("Export"), QRect(10, 5, 64, 19));
    connect(btnExport, &QPushButton::clicked, this, &SessionListRegion::btnExportClick);
    QPushButton* btnClear = Button(bottom, QStringLiteral("btnClear"), QStringLiteral("Clear"), QRect(80, 5, 64, 19));
    connect(btnClear, &QPushButton::clicked, this, &SessionListRegion::btnClearClick);
    QPushButton* btnDelete =
        Button(bottom, QStringLiteral("btnDelete"), QStringLiteral("Delete"), QRect(150, 5, 64, 19));
    connect(btnDelete, &QPushButton::clicked, this, &SessionListRegion::btnDeleteClick);
    auto* webLink = new ClickablePicture(SkinArt::WebLinkPicture(), bottom,
                                         [this] { Env.OpenUrl(QUrl(SettingsStore::ProductWebAddress)); });
    webLink->setObjectName(QStringLiteral("imgWebLink"));
    webLink->setGeometry(286, 5, 96, 19);
    webLink->setToolTip(SettingsStore::ProductWebAddress);
}

void SessionListRegion::FillSessionList()
{
    SessionRows.Fill();
    // Every row is one line of text, as high as the delegate makes the first (the table's own
    // size hint is not public; the base one asks the delegate alone). The header's minimum, made
    // for header captions, would make the rows higher. The header tells the table of each row
    // it resizes, and the table queues each for an update, a long history's worth after the
    // first fill; the fill has the table lay itself out anew in any case.
    if (SessionRows.rowCount() > 0) {
        const int rowHeight = lvLog->QAbstractItemView::sizeHintForRow(0);
        const QSignalBlocker quiet(lvLog->verticalHeader());
        lvLog->verticalHeader()->setMinimumSectionSize(rowHeight);
        lvLog->verticalHeader()->setDefaultSectionSize(rowHeight);
    }
    lvLog->scrollToBottom();
}

void SessionListRegion::btnExportClick()
{
    if (!CsvExport::ExportList(Env, window(), SessionRows, PauseTick, ResumeTick))
        return;
    Model.PostTickerMessage(QStringLiteral("Log file exported"));
    Env.ShowMessage(window(), CsvExport::CompleteMessage);
}

void SessionListRegion::btnDeleteClick()
{
    const QModelIndexList selected = lvLog->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    const std::optional<const TAccessLog> record = Model.Records().RecordAt(row);
    if (!record || !Env.AskYesNo(window(), SessionRecorder::DeleteQuestion(*record)))
        return;
    try {
        Model.DeleteRecord(row);
    } catch (const LogFileError& error) {
        Env.ShowMessage(window(),
                        QStringLiteral("The log entry could not be deleted: ") + QString::fromLocal8Bit(error.what()));
    }
    FillSessionList();
}

void SessionListRegion::btnClearClick()
{
    if (!Env.AskYesNo(window(), QStringLiteral("This will clear the log file.  Continue?")))
        return;
    const bool wasTicking = PauseTick();
    QString failure;
    try {
        Model.ClearLog();
    } catch (const LogFileError& error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    FillSessionList();
    ResumeTick(wasTicking);
    if (!failure.isEmpty())
        Env.ShowMessage(window(), QStringLiteral("The log file could not be cleared: ") + failure);
}
