// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QLocale>
#include <QStringList>

#include <optional>

class RecordList;
class TAccessLog;

// A session list: one row per record, oldest first, as it stood when the list was last
// filled. Rows are formed when the view asks for them, so a long history shows at once; only
// the newest record, the session in progress, can change between fills, so its texts are
// taken at the fill. The texts of a whole row come under CsvExport::RowTextsRole.
class SessionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Columns {
        // The main window's: date, time, duration, upload, download.
        Main,
        // The reports window's: the main window's, then the local and the remote address.
        Reports,
    };
    static constexpr int MainColumnCount = 5;
    static constexpr int ReportsColumnCount = 7;

    explicit SessionListModel(const RecordList& records, Columns columns = Columns::Main, QObject* parent = nullptr);

    // Takes the list as it is now.
    void Fill();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // What the texts are formed with, kept from one row to the next, as an export forms them
    // all: the locale's date and time formats, and the last date's text, which neighbouring
    // sessions mostly share.
    struct TextForms {
        QLocale Locale;
        QString DateFormat;
        QString TimeFormat;
        QString Separator;
        std::optional<QDate> LastDate;
        QString LastDateText;
    };

    QStringList RowTexts(int row) const;
    QStringList Texts(const TAccessLog& record) const;
    bool RightAligned(int column) const;

    const RecordList& Records;
    const Columns Shown;
    int Rows = 0;
    QStringList NewestTexts;
    mutable std::optional<TextForms> Forms;
};
