// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportYearlyPage.h"

#include "Environment.h"
#include "LogFile.h"
#include "ReportCharts.h"

#include <QComboBox>
#include <QLabel>

// Lays out one year list and two bar charts with the default labels written across. The charts are
// left empty until Load.
ReportYearlyPage::ReportYearlyPage(const RecordList& records, Environment& environment, QWidget* parent)
    : QWidget(parent), Records(records), Env(environment)
{
    setObjectName(QStringLiteral("tabYearly"));
    ReportLabel(this, QStringLiteral("lblSelectYear"), QRect(10, 12, 230, 16),
                QStringLiteral("Select the year to view:"), 11, true, ReportCaptionColor);
    cmbYearlyYears = new QComboBox(this);
    cmbYearlyYears->setObjectName(QStringLiteral("cmbYearlyYears"));
    cmbYearlyYears->setGeometry(250, 8, 80, 24);
    // Every index change of the year list redraws the charts. FillYearList signals no change, so
    // Load calls FillCharts itself.
    connect(cmbYearlyYears, &QComboBox::currentIndexChanged, this, &ReportYearlyPage::FillCharts);

    lblDataRxYear = ReportLabel(this, QStringLiteral("lblDataRxYear"), QRect(10, 44, 760, 16),
                                QStringLiteral("Data Received for the chosen year (MegaBytes per day)"), 11, true,
                                ReportCaptionColor);
    chartYearRx = new BarChart(this, QStringLiteral("chartYearRx"), QRect(10, 62, 760, 262), ReceivedColor);
    lblDataTxYear =
        ReportLabel(this, QStringLiteral("lblDataTxYear"), QRect(10, 334, 760, 16),
                    QStringLiteral("Data Sent for the chosen year (MegaBytes per day)"), 11, true, ReportCaptionColor);
    chartYearTx = new BarChart(this, QStringLiteral("chartYearTx"), QRect(10, 352, 760, 262), SentColor);
}

// Fills the year list, keeping a year chosen before, then draws the chosen year's months.
void ReportYearlyPage::Load()
{
    FillYearList(*cmbYearlyYears, Records, Env.Now().date().year());
    FillCharts();
}

void ReportYearlyPage::FillCharts()
{
    // With an empty log the captions and charts keep what they showed.
    if (Records.RecordCount() == 0)
        return;
    const QString chosen = cmbYearlyYears->currentText();
    lblDataRxYear->setText(QStringLiteral("Data Received per month for ") + chosen +
                           QStringLiteral(" (MegaBytes per day)"));
    lblDataTxYear->setText(QStringLiteral("Data Sent per month for ") + chosen +
                           QStringLiteral(" (MegaBytes per day)"));
    // The year is the list's text read as a number, 0 if the list is empty. The months are named
    // by their entries' labels.
    ShowEntries(*chartYearRx, *chartYearTx, UsageAggregation::YearMonths(Records, chosen.toInt()));
}
