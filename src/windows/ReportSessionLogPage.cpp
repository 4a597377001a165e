// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportSessionLogPage.h"

#include "CsvExport.h"
#include "DialogSkin.h"
#include "Environment.h"
#include "ReportCharts.h"
#include "SessionTable.h"
#include "SkinWidgets.h"

#include <QLabel>
#include <QPushButton>

#include <array>

// SessionRows is built over the same records with the Reports set of columns. The two tick
// callbacks are only held here, to be handed to the export.
ReportSessionLogPage::ReportSessionLogPage(const RecordList& records, Environment& environment,
                                           std::function<bool()> pauseTick, std::function<void(bool)> resumeTick,
                                           QWidget* parent)
    : QWidget(parent), Env(environment), PauseTick(std::move(pauseTick)), ResumeTick(std::move(resumeTick)),
      SessionRows(records, SessionListModel::Columns::Reports)
{
    setObjectName(QStringLiteral("tabSessionLog"));
    // The caption strip names the columns beneath it; the byte columns are right-aligned.
    const std::array<std::pair<const char*, int>, 7> columns{{{"Date", 80},
                                                              {"Time", 80},
                                                              {"Duration", 70},
                                                              {"Upload", 100},
                                                              {"Download", 100},
                                                              {"Local IP", 140},
                                                              {"Remote IP", 140}}};
    // x starts one pixel right of the table's left edge of 10. Each caption is moved 3 in and
    // narrowed by 8, so it sits inside its column. Upload, for example, starts at 11 + 80 + 80 +
    // 70 = 241, so its label spans 244 to 336.
    int x = 11;
    for (int column = 0; column < int(columns.size()); ++column) {
        const auto& [caption, width] = columns[size_t(column)];
        QLabel* label = ReportLabel(this, QStringLiteral("lblLogCaption%1").arg(column), QRect(x + 3, 8, width - 8, 16),
                                    QString::fromLatin1(caption), 11, true, ReportCaptionColor);
        // Indexes 3 and 4 are Upload and Download in the array above. Their captions align right
        // to match the byte columns.
        if (column == 3 || column == 4)
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        x += width;
    }
    lvLog = new SessionTable(this);
    lvLog->setObjectName(QStringLiteral("lvLog"));
    lvLog->setAccessibleName(QStringLiteral("Sessions"));
    lvLog->setGeometry(10, 26, 760, 548);
    lvLog->setModel(&SessionRows);
    LetTabLeaveList(*lvLog);
    // The table's columns take the same widths as the captions, so each caption stays over its
    // column. Changing a width in the array moves both.
    for (int column = 0; column < int(columns.size()); ++column)
        lvLog->setColumnWidth(column, columns[size_t(column)].second);

    QPushButton* btnExport =
        SkinButton(this, QStringLiteral("btnExport"), QStringLiteral("Export..."), QRect(10, 584, 90, 24));
    connect(btnExport, &QPushButton::clicked, this, &ReportSessionLogPage::btnExportClick);
}

// Each Load refills the model from the records as they are now, then brings the newest session
// into view.
void ReportSessionLogPage::Load()
{
    SessionRows.Fill();
    lvLog->ShowNewest();
}

// The dialogs belong to the reports window, as the page is a part of it.
void ReportSessionLogPage::btnExportClick()
{
    // ExportList gets the pause and resume callbacks to hold the tick while it writes. The
    // completion box appears only when it returns true.
    if (CsvExport::ExportList(Env, window(), SessionRows, PauseTick, ResumeTick))
        Env.ShowMessage(window(), CsvExport::CompleteMessage);
}
