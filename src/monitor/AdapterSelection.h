// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MonitorControl.h"
#include "Settings.h"

#include <QString>
#include <QStringList>

#include <array>

// The list of interface descriptions the adapter choice offers: entries whose interface is gone
// are dropped, then every record's description not yet listed is appended, in record order.
void SyncAdapterNames(QStringList& availAdapters, const TMonControl& monitor);

// One row of the line-speed list and the graph's full scale it stands for, in bytes per second.
struct LineSpeed {
    QString Text;
    int BandBytes = 0;
};

constexpr int AutoScaleRow = 0;
constexpr int SpecifySpeedRow = 21;
constexpr int LineSpeedCount = 22;
// Row 0 and row 21 carry no value of their own: they stand for the two scale flags.
extern const std::array<LineSpeed, LineSpeedCount> LineSpeeds;

// The typed line speed in bits per second: its range, step and the value shown before any is stored.
constexpr int MinTypedBps = 1;
constexpr int MaxTypedBps = 100'000'000;
constexpr int TypedBpsStep = 100;
constexpr int DefaultTypedBps = 56'000;

inline const QString DialUpConnection = QStringLiteral("Dial-Up Connection");

// The adapter entries offered and the one to select (-1: none).
struct AdapterList {
    QStringList Entries;
    int Selected = -1;
};

// "All Connections (Adapters)" first, then the known descriptions except point-to-point and
// loopback ones, then the stored adapter if it is not listed (it may be absent today), and
// "Dial-Up Connection" last.
AdapterList AdapterChoices(const QStringList& availAdapters, const QString& monitorAdapter);

// A line-speed row (-1: none) and the typed speed in bits per second.
struct SpeedChoice {
    int Row = -1;
    int TypedBps = DefaultTypedBps;
};

// The row for the stored scale settings and the typed speed to show, kept within the range the
// number field holds.
SpeedChoice SpeedSelection(const SettingsRecord& settings);

// What the dialog holds when saved: the adapter entry's index and text, and the speed.
struct SelectionChoice {
    int AdapterIndex = -1;
    QString AdapterText;
    SpeedChoice Speed;
};

// Writes the choice into the settings. With no adapter entry the adapter settings stay; with no
// speed row, or a typed speed below 1, both scale flags are cleared and the full scale stays.
void ApplySelection(SettingsRecord& settings, const SelectionChoice& choice);
