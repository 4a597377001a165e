// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramIcon.h"

#include <QDir>

QIcon ProgramIcon()
{
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icon"));
    // Every file in the resource folder becomes one size; an empty folder gives a null icon.
    for (const QString& name : sizes.entryList(QDir::Files))
        icon.addFile(sizes.filePath(name));
    return icon;
}
