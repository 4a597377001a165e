// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Environment;
class QAbstractItemModel;
class QWidget;

// The session lists' export to comma-separated text for a spreadsheet: one line per row, added
// at the end of the chosen file.
namespace CsvExport {

inline const QString DialogTitle = QStringLiteral("Export Log to CSV");
inline const QString DialogFilter = QStringLiteral("Excel .csv (*.csv)");
inline const QString DefaultSuffix = QStringLiteral("csv");
inline const QString CompleteMessage = QStringLiteral("Export to CSV file complete.");

// A model may answer this role, on the first index of a row, with the display texts of all its
// columns: the export then forms each row once instead of once per column.
inline constexpr int RowTextsRole = Qt::UserRole + 0x4353;

// One row as a line: each field between double quotes as it stands, joined by ", ", ended by
// CR LF, in the system's 8-bit encoding (UTF-8 on Linux). A quote inside a field is not
// doubled: the files written so far, and the sheets reading them, rely on it.
QByteArray Line(const QStringList& fields);

// Adds one line per row at the end of the file, creating it when missing; nothing it held
// changes. No rows still make an empty file. False with "path: reason" when the file cannot be
// opened or written; the file is then cut back to what it held before, or removed when this
// call created it, so that no row is left cut off mid-field.
bool AppendRows(const QString& path, const QList<QStringList>& rows, QString* error = nullptr);
// The same with the model's display texts: every row and column, top row first.
bool AppendRows(const QString& path, const QAbstractItemModel& model, QString* error = nullptr);

// What an export command says: its save dialog's title, and the words before the system's
// "path: reason" when the file cannot be written.
struct ExportTexts {
    QString DialogTitle;
    QString FailureLead;
};
inline const ExportTexts SessionLogTexts{DialogTitle, QStringLiteral("The log could not be exported: ")};

// A list's export command: asks for the file, writes the model's rows with the tick paused,
// and tells a failure in a message box. resumeTick gets what pauseTick returned and runs
// whatever happens, an exception too. True when the file was written: the caller tells the
// completion its own way.
bool ExportList(Environment& env, QWidget* parent, const QAbstractItemModel& model,
                const std::function<bool()>& pauseTick, const std::function<void(bool)>& resumeTick,
                const ExportTexts& texts = SessionLogTexts);

} // namespace CsvExport
