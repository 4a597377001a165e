// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBShowIPs.h"

#include "CsvExport.h"
#include "Environment.h"
#include "IPHistory.h"
#include "DialogSkin.h"
#include "PagedDialog.h"
#include "SkinArt.h"
#include "SkinWidgets.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <array>

namespace {

// The window's title, used both for the window and as the text drawn into the title-bar picture,
// so the two always agree.
const QString DialogTitle = QStringLiteral("Tallybird - Show IP History");
const QString ClearQuestion = QStringLiteral("Are you sure you wish to clear all IP History details?");
const QString ExportQuestion = QStringLiteral("IP History details will be exported.  Continue?");
const CsvExport::ExportTexts ExportTexts{QStringLiteral("Save Report"),
                                         QStringLiteral("The IP history could not be exported: ")};

// Width serves twice: it spaces the captions above the list and sets the list's matching column,
// so each caption lines up with its column.
struct Column {
    const char* Caption;
    int Width;
};
// The list's own headers stay hidden; these captions stand above it.
constexpr std::array<Column, 3> Columns{{{"Date", 80}, {"Time", 80}, {"IP Address", 100}}};

// From the top: heading at 46, information at 72, captions at ListTop - 16 = 130, list from 146 to
// 332, notice from 336 to 352, buttons from 360 to 388, all inside the 400-pixel height.
constexpr int Margin = 14;
constexpr int ListTop = 146;
constexpr int ListHeight = 186;
constexpr int ButtonTop = 360;

// The heading, caption and notice rules match the role names this code hands to Label; the last
// rule marks the default button, Close, by its border.
const QString StyleSheet = DialogButtonStyle + DialogListStyle + QStringLiteral(
    "QLabel { color: #C8C8C8; font-family: 'DejaVu Sans'; font-size: 11px; background: transparent; border: none; }"
    "QLabel[role='heading'] { color: #F0F0F0; font-size: 16px; font-weight: bold; }"
    "QLabel[role='caption'] { color: #8A8A8A; font-size: 10px; font-weight: bold; }"
    "QLabel[role='notice'] { color: #FF8080; }"
    "QPushButton:default { border-color: #6A6F76; }");

QLabel* Label(QWidget* parent, const QString& objectName, const QRect& geometry, const QString& text,
              const char* role = nullptr)
{
    return DialogLabel(parent, objectName, text, geometry, role);
}

} // namespace

// The controls must exist before LoadHistoryList, which writes into lblNotice and HistoryRows;
// centring comes last, once the fixed size is set.
TfmTBShowIPs::TfmTBShowIPs(IPHistory& history, Environment& environment, std::function<bool()> pauseTick,
                           std::function<void(bool)> resumeTick, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), History(history), Env(environment),
      PauseTick(std::move(pauseTick)), ResumeTick(std::move(resumeTick))
{
    setObjectName(QStringLiteral("fmTBShowIPs"));
    setWindowTitle(DialogTitle);
    setFixedSize(DialogWidth, DialogHeight);
    CreateControls();
    LoadHistoryList();
    CentreOnScreen(*this);
}

void TfmTBShowIPs::CreateControls()
{
    setStyleSheet(DialogBaseStyle + StyleSheet);

    auto* base = new QFrame(this);
    base->setObjectName(QStringLiteral("pnlBase"));
    // The base frame fills the whole dialog, which already has its fixed size here; every other
    // control is made on it.
    base->setGeometry(rect());
    // The window is frameless, so this picture, one pixel inside the edge, stands in for the title
    // bar.
    auto* title = new DragPicture(base);
    title->setObjectName(QStringLiteral("imgBarTop"));
    title->setGeometry(1, 1, DialogWidth - 2, 36);
    title->SetPicture(SkinArt::TitleBarPicture(title->size(), DialogTitle));

    const int width = DialogWidth - 2 * Margin;
    Label(base, QStringLiteral("lblHeading"), QRect(Margin, 46, width, 22), QStringLiteral("Show IP History"),
          "heading");
    QLabel* information =
        Label(base, QStringLiteral("lblInformation"), QRect(Margin, 72, width, 56),
              QStringLiteral("Tallybird keeps a record of internet protocol (IP) addresses assigned to your internet "
                             "session by your Internet Service Provider (ISP). You can view this information below."));
    information->setWordWrap(true);
    information->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    int x = Margin;
    // Captions sit 3 pixels in from each column's edges: with widths 80, 80 and 100 they start at
    // x = 17, 97 and 177, the columns taking 260 of the 332 pixels.
    for (size_t column = 0; column < Columns.size(); ++column) {
        Label(base, QStringLiteral("lblCaption%1").arg(column),
              QRect(x + 3, ListTop - 16, Columns[column].Width - 6, 14), QString::fromLatin1(Columns[column].Caption),
              "caption");
        x += Columns[column].Width;
    }

    HistoryRows.setColumnCount(int(Columns.size()));
    lvLog = new QTableView(base);
    lvLog->setObjectName(QStringLiteral("lvLog"));
    lvLog->setAccessibleName(QStringLiteral("IP history"));
    lvLog->setGeometry(Margin, ListTop, width, ListHeight);
    lvLog->setModel(&HistoryRows);
    lvLog->horizontalHeader()->hide();
    lvLog->verticalHeader()->hide();
    // Fixed 18-pixel rows: the 186-pixel list shows about ten at a time.
    lvLog->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lvLog->verticalHeader()->setDefaultSectionSize(18);
    lvLog->setShowGrid(false);
    lvLog->setWordWrap(false);
    lvLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLog->setSelectionMode(QAbstractItemView::SingleSelection);
    lvLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lvLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LetTabLeaveList(*lvLog);
    for (size_t column = 0; column < Columns.size(); ++column)
        lvLog->setColumnWidth(int(column), Columns[column].Width);

    // Starts empty and is filled by LoadHistoryList; it sits 4 pixels below the list, at 336,
    // clear of the buttons at 360.
    lblNotice = Label(base, QStringLiteral("lblNotice"), QRect(Margin, ListTop + ListHeight + 4, width, 16), QString(),
                      "notice");

    QPushButton* btnExport =
        SkinButton(base, QStringLiteral("btnExport"), QStringLiteral("Export..."), QRect(Margin, ButtonTop, 86, 28));
    // Neither Export nor Clear becomes the default on focus, so Enter keeps going to Close.
    btnExport->setAutoDefault(false);
    connect(btnExport, &QPushButton::clicked, this, &TfmTBShowIPs::btnExportClick);
    QPushButton* btnClear =
        SkinButton(base, QStringLiteral("btnClear"), QStringLiteral("Clear"), QRect(Margin + 94, ButtonTop, 86, 28));
    btnClear->setAutoDefault(false);
    connect(btnClear, &QPushButton::clicked, this, &TfmTBShowIPs::btnClearClick);
    QPushButton* btnClose = SkinButton(base, QStringLiteral("btnClose"), QStringLiteral("Close"),
                                       QRect(DialogWidth - Margin - 86, ButtonTop, 86, 28));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &TfmTBShowIPs::btnCloseClick);
}

void TfmTBShowIPs::LoadHistoryList()
{
    // The notice goes into both the label and its tooltip, so a text wider than the 332-pixel
    // label can still be read whole.
    Notice = History.LoadIPHistory();
    lblNotice->setText(Notice);
    lblNotice->setToolTip(Notice);
    // Emptied first, so a second load does not add the same entries again.
    HistoryRows.removeRows(0, HistoryRows.rowCount());
    for (const IPHistoryEntry& entry : History.Entries()) {
        QList<QStandardItem*> items;
        for (const QString& text : {entry.Date, entry.Time, entry.IP})
            items << new QStandardItem(text);
        // Each row goes in at the top, so the order reverses: entries A, B, C become rows C, B, A.
        HistoryRows.insertRow(0, items);
    }
}

void TfmTBShowIPs::btnExportClick()
{
    if (!Env.AskYesNo(this, ExportQuestion))
        return;
    // Exports the rows in the order the list shows them; the pause and resume callbacks go along
    // to CsvExport unchanged.
    CsvExport::ExportList(Env, this, HistoryRows, PauseTick, ResumeTick, ExportTexts);
}

void TfmTBShowIPs::btnClearClick()
{
    if (!Env.AskYesNo(this, ClearQuestion))
        return;
    QString error;
    // On failure the message carries the history's own error text and the list is left as it was.
    if (!History.ClearIPHistory(&error)) {
        Env.ShowError(this, QStringLiteral("The IP history could not be cleared: ") + error);
        return;
    }
    // The list is emptied only after the history has been cleared, so it shows no rows the history
    // no longer holds.
    HistoryRows.removeRows(0, HistoryRows.rowCount());
}
