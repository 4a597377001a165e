// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>

// Which files the tick failed to write. A failing file is told once, then not again until a
// write of it succeeds: the periodic writes would otherwise repeat the same news every five
// minutes.
class WriteFailureNotices {
public:
    // Notes a failed write; true when it is news to tell.
    bool Failed(const QString& file)
    {
        if (Failing.contains(file))
            return false;
        Failing.insert(file);
        return true;
    }
    void Succeeded(const QString& file) { Failing.remove(file); }

private:
    QSet<QString> Failing;
};
