// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

bool WriteAll(QFileDevice& file, QByteArrayView data)
{
    // A short write carries no reason; the next call fails with the system's one.
    while (!data.isEmpty()) {
        const qint64 written = file.write(data.data(), data.size());
        if (written <= 0)
            return false;
        data = data.sliced(written);
    }
    return true;
}

bool WriteWholeFile(const QString& path, QByteArrayView contents, QString* error)
{
    // Qt's commit() renames a short temporary file into place when an earlier buffered write
    // failed, so every write is checked here and any failure cancels the whole file.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && WriteAll(file, contents) && file.flush() &&
        file.commit())
        return true;
    if (error)
        *error = FileErrorText(file);
    file.cancelWriting();
    return false;
}

QString FileErrorText(const QFileDevice& file)
{
    const QString reason = file.error() == QFileDevice::NoError
                               ? QStringLiteral("the system stopped the write short without a reason")
                               : file.errorString();
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file.fileName()), reason);
}

QString MoveFileAside(const QString& path, QString* error)
{
    QString aside = path + QStringLiteral(".bad");
    for (int n = 1; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".bad.") + QString::number(n);
    QFile file(path);
    if (file.rename(aside))
        return aside;
    if (error)
        *error = QStringLiteral("%1 cannot be moved aside as %2: %3")
                     .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside), file.errorString());
    return {};
}

bool CreateFolder(const QString& path, QString* error)
{
    // std::filesystem keeps the system's reason, which QDir::mkpath drops.
    std::error_code code;
    const std::filesystem::path folder(path.toStdU16String());
    std::filesystem::create_directories(folder, code);
    if (!code && std::filesystem::is_directory(folder, code))
        return true;
    if (!code)
        code = std::make_error_code(std::errc::not_a_directory);
    if (error)
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(code.message()));
    return false;
}
