// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class BarChart;
class Environment;
class QComboBox;
class QLabel;
class RecordList;

// "Monthly Transfer": the days of a chosen month of a chosen year, received and sent.
class ReportMonthlyPage : public QWidget {
    Q_OBJECT
public:
    ReportMonthlyPage(const RecordList& records, Environment& environment, QWidget* parent = nullptr);

    // The log's years in the year list and this month chosen, then the chosen month's days.
    void Load();

private:
    void FillCharts();

    const RecordList& Records;
    Environment& Env;
    QComboBox* cmbMonths = nullptr;
    QComboBox* cmbYears = nullptr;
    QLabel* lblDataRxMonth = nullptr;
    QLabel* lblDataTxMonth = nullptr;
    BarChart* chartMonthRx = nullptr;
    BarChart* chartMonthTx = nullptr;
};
