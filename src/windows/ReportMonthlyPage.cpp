// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportMonthlyPage.h"

#include "Environment.h"
#include "LogFile.h"
#include "ReportCharts.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>

// Builds the month list and an empty year list, which Load fills. Any change of index in either
// list, including one made by the user, calls FillCharts. The two captions start with generic text
// until FillCharts names the month.
ReportMonthlyPage::ReportMonthlyPage(const RecordList& records, Environment& environment, QWidget* parent)
    : QWidget(parent), Records(records), Env(environment)
{
    setObjectName(QStringLiteral("tabMonthly"));
    ReportLabel(this, QStringLiteral("lblSelectMonth"), QRect(10, 12, 230, 16),
                QStringLiteral("Select the month and year to view:"), 11, true, ReportCaptionColor);
    cmbMonths = new QComboBox(this);
    cmbMonths->setObjectName(QStringLiteral("cmbMonths"));
    cmbMonths->setGeometry(250, 8, 120, 24);
    // An English locale keeps the month names the same whatever the system language. Item i holds
    // month i + 1, and FillCharts relies on that when it adds one to the index.
    const QLocale english(QLocale::English);
    for (int month = 1; month <= 12; ++month)
        cmbMonths->addItem(english.standaloneMonthName(month));
    cmbYears = new QComboBox(this);
    cmbYears->setObjectName(QStringLiteral("cmbYears"));
    cmbYears->setGeometry(380, 8, 80, 24);
    // The connections are made before Load fills the lists. Load's own changes must therefore be
    // kept quiet, or each would redraw the charts.
    connect(cmbMonths, &QComboBox::currentIndexChanged, this, &ReportMonthlyPage::FillCharts);
    connect(cmbYears, &QComboBox::currentIndexChanged, this, &ReportMonthlyPage::FillCharts);

    lblDataRxMonth = ReportLabel(this, QStringLiteral("lblDataRxMonth"), QRect(10, 44, 760, 16),
                                 QStringLiteral("Data Received for the chosen month (MegaBytes per day)"), 11, true,
                                 ReportCaptionColor);
    // Day numbers: a month of dates would not fit under the bars, even standing upright.
    chartMonthRx =
        new BarChart(this, QStringLiteral("chartMonthRx"), QRect(10, 62, 760, 262), ReceivedColor, BarLabels::Numbers);
    lblDataTxMonth =
        ReportLabel(this, QStringLiteral("lblDataTxMonth"), QRect(10, 334, 760, 16),
                    QStringLiteral("Data Sent for the chosen month (MegaBytes per day)"), 11, true, ReportCaptionColor);
    chartMonthTx =
        new BarChart(this, QStringLiteral("chartMonthTx"), QRect(10, 352, 760, 262), SentColor, BarLabels::Numbers);
}

void ReportMonthlyPage::Load()
{
    // The date comes from Env rather than the clock directly, so the year list and the chosen
    // month follow whatever Now returns.
    const QDate today = Env.Now().date();
    FillYearList(*cmbYears, Records, today.year());
    {
        // Without the blocker, setCurrentIndex would run FillCharts once here and again below. For
        // example, a Now in March selects index 2 with one redraw, not two.
        const QSignalBlocker quiet(cmbMonths);
        cmbMonths->setCurrentIndex(today.month() - 1);
    }
    FillCharts();
}

void ReportMonthlyPage::FillCharts()
{
    // With an empty log the captions and charts keep what they showed before.
    if (Records.RecordCount() == 0)
        return;
    // The caption text is the chosen month's name, a space and the year list's text.
    const QString chosen = cmbMonths->currentText() + QLatin1Char(' ') + cmbYears->currentText();
    lblDataRxMonth->setText(QStringLiteral("Data Received for ") + chosen + QStringLiteral(" (MegaBytes per day)"));
    lblDataTxMonth->setText(QStringLiteral("Data Sent for ") + chosen + QStringLiteral(" (MegaBytes per day)"));
    // Index 2 becomes month 3. The year is the list's text read as a number, so an empty list
    // gives 0. The bars are named by day of month.
    ShowEntries(*chartMonthRx, *chartMonthTx,
                UsageAggregation::MonthDays(Records, cmbMonths->currentIndex() + 1, cmbYears->currentText().toInt()),
                EntryName::DayOfMonth);
}
