// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

class QFileDevice;

// Writes all of data, however many calls the system needs. The file should be opened
// Unbuffered, so that a full disk or a size limit shows here and not at a later flush. False
// when a write fails; FileErrorText then gives the system's reason.
bool WriteAll(QFileDevice& file, QByteArrayView data);

// Replaces the file at path with contents: written to a temporary file in the same folder and
// renamed over the old one only when every byte reached it, so a failure leaves the old file
// whole. False with FileErrorText in error when anything fails.
bool WriteWholeFile(const QString& path, QByteArrayView contents, QString* error = nullptr);

// "path: reason" for a failed operation on file, the reason in the system's words.
QString FileErrorText(const QFileDevice& file);

// Renames a damaged file to path + ".bad", or ".bad.1", ".bad.2", ... when that is taken, so it
// is kept for a person to look at while a new file begins. The new path; empty with the reason
// in error when the rename fails.
QString MoveFileAside(const QString& path, QString* error = nullptr);

// Creates the folder and any missing parents; false with "path: reason" in error when it cannot.
bool CreateFolder(const QString& path, QString* error = nullptr);
