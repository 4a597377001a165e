// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One public address the service reported, with the local date and time it was learnt. ID is
// "0" for the entries the program adds; it is kept as read and never shown.
struct IPHistoryEntry {
    QString ID;
    QString Date;
    QString Time;
    QString IP;

    friend bool operator==(const IPHistoryEntry&, const IPHistoryEntry&) = default;
};

// The history of public addresses, oldest first, and its file "iphistory.xml" in the data
// folder. The main window keeps one for the whole run and hands it to the history window, so
// that a Clear there also empties what the next recording writes.
class IPHistory {
public:
    static inline const QString FileName = QStringLiteral("iphistory.xml");

    // dataFolder ends with a separator.
    explicit IPHistory(const QString& dataFolder);

    QString FilePath() const { return Path; }
    const QList<IPHistoryEntry>& Entries() const { return Rows; }

    // Replaces the entries with the file's. A missing or empty file is an empty history. A
    // file that cannot be read as a history is renamed aside (see MoveFileAside) and the
    // history starts empty; the result then tells so in a line for the user, and is empty
    // otherwise. asideName gets the file name it was given ("iphistory.xml.bad.1"), empty when
    // nothing was set aside.
    QString LoadIPHistory(QString* asideName = nullptr);
    void AddIPHistoryRow(const QString& id, const QString& date, const QString& time, const QString& ip);
    // Appends ("0", now's short date, now's long time, address) and saves. When the save fails
    // the entry stays and goes out with the next one.
    bool RecordPublicAddress(const QString& address, const QDateTime& now, QString* error = nullptr);
    // Writes the whole file from the entries; false with "path: reason" when it cannot.
    bool SaveIPHistory(QString* error = nullptr) const;
    // Deletes the file and forgets every entry; false with the reason, and nothing changed, when
    // the file exists and cannot be deleted.
    bool ClearIPHistory(QString* error = nullptr);

    // The file's text for these entries: UTF-8, one element per CR LF ended line, the value
    // texts escaped so that any text reads back as it was.
    static QByteArray FileText(const QList<IPHistoryEntry>& entries);

private:
    QString Path;
    QList<IPHistoryEntry> Rows;
};
