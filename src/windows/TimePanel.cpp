// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimePanel.h"

#include "FigureLabel.h"
#include "Globals.h"
#include "MainParts.h"
#include "MeterModel.h"
#include "SkinWidgets.h"

#include <QPushButton>

using namespace MainParts;

// The panel's own caption, Online Time, heads the duration; the System Time caption is placed at
// 42, between the duration and the clock.
TimePanel::TimePanel(MeterModel& model, QWidget* parent)
    : DisplayPanel(parent, QStringLiteral("pnlTime"), QStringLiteral("Online Time")),
      lblDuration(SkinLabel(this, QStringLiteral("lblDuration"), QRect(8, 17, 150, 24), 19, true, BrightText)),
      lblTime(SkinLabel(this, QStringLiteral("lblTime"), QRect(8, 54, 150, 20), 15, true, BrightText))
{
    // Shows zero until the first ShowDuration.
    lblDuration->setText(QStringLiteral("00:00:00"));
    lblDuration->setAccessibleName(QStringLiteral("Online time"));
    lblTime->setAccessibleName(QStringLiteral("System time"));
    Caption(this, QStringLiteral("lblTimeCaption"), QRect(8, 42, 150, 14), QStringLiteral("System Time"));
    QPushButton* btnResetTime =
        Button(this, QStringLiteral("btnResetTime"), QStringLiteral("Reset"), QRect(164, 21, 48, 17));
    btnResetTime->setAccessibleName(QStringLiteral("Reset online time"));
    // Reset goes straight to the model; the label changes only when ShowDuration is next called.
    connect(btnResetTime, &QPushButton::clicked, this, [&model] { model.ResetTimer(); });
    QPushButton* btnSetClock =
        Button(this, QStringLiteral("btnSetClock"), QStringLiteral("Set Clock"), QRect(164, 56, 48, 17));
    // Set Clock is only passed on as a signal; the panel does nothing more with it.
    connect(btnSetClock, &QPushButton::clicked, this, &TimePanel::SetClockClicked);
}

void TimePanel::ShowDuration(double days)
{
    lblDuration->ShowFigures(FormatDuration(days));
}

void TimePanel::ShowStopped()
{
    // Written with setText, in a shorter form than the running duration's 00:00:00.
    lblDuration->setText(QStringLiteral("00:00"));
}

void TimePanel::ShowTime(const QTime& time)
{
    lblTime->ShowFigures(FormatLongTime(time));
}
