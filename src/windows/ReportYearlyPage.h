// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class BarChart;
class Environment;
class QComboBox;
class QLabel;
class RecordList;

// "Yearly Transfer": the months of a chosen year, received and sent.
class ReportYearlyPage : public QWidget {
    Q_OBJECT
public:
    ReportYearlyPage(const RecordList& records, Environment& environment, QWidget* parent = nullptr);

    // The log's years in the year list, then the chosen year's months.
    void Load();

private:
    void FillCharts();

    const RecordList& Records;
    Environment& Env;
    QComboBox* cmbYearlyYears = nullptr;
    QLabel* lblDataRxYear = nullptr;
    QLabel* lblDataTxYear = nullptr;
    BarChart* chartYearRx = nullptr;
    BarChart* chartYearTx = nullptr;
};
