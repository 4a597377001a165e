// SPDX-License-Identifier: GPL-3.0-or-later
#include "CounterPanel.h"

#include "GradientLabel.h"
#include "MainParts.h"
#include "MeterModel.h"
#include "SkinWidgets.h"

#include <QLabel>
#include <QPushButton>

using namespace MainParts;

// The label and the buttons are made in the initializer list, in member order. The buttons start
// with no text until ShowCounter fills them below.
CounterPanel::CounterPanel(MeterModel& model, QWidget* parent)
    : DisplayPanel(parent, QStringLiteral("pnlCounter"), QStringLiteral("Transfer Counter")), Model(model),
      lblCounterTotal(new GradientLabel(this)),
      lblCounterStartTime(
          SkinLabel(this, QStringLiteral("lblCounterStartTime"), QRect(60, 46, 150, 12), 9, false, BrightText)),
      btnCounterState(Button(this, QStringLiteral("btnCounterState"), QString(), QRect(8, 59, 100, 17))),
      btnCounterUpDown(Button(this, QStringLiteral("btnCounterUpDown"), QString(), QRect(112, 59, 100, 17)))
{
    lblCounterTotal->setObjectName(QStringLiteral("lblCounterTotal"));
    lblCounterTotal->setGeometry(8, 18, 205, 28);
    // The total is drawn 22 pixels high and bold, inside the 28-pixel-high label.
    QFont counterFont(QStringLiteral("DejaVu Sans"));
    counterFont.setPixelSize(22);
    counterFont.setBold(true);
    lblCounterTotal->setFont(counterFont);
    lblCounterTotal->setAccessibleName(QStringLiteral("Transfer counter"));
    lblCounterStartTime->setAccessibleName(QStringLiteral("Counter started"));
    Caption(this, QStringLiteral("lblCounterStartCaption"), QRect(8, 46, 60, 12), QStringLiteral("Started"), 9);
    // Both buttons redraw the whole panel after changing the model. The button captions, the start
    // time and the gradient can all follow from the counter's state and direction, not only the
    // total.
    connect(btnCounterState, &QPushButton::clicked, this, [this] {
        Model.ToggleCounter();
        ShowCounter();
    });
    connect(btnCounterUpDown, &QPushButton::clicked, this, [this] {
        Model.SwitchCounterDirection();
        ShowCounter();
    });
    // Filled before the first show, so the panel never appears with empty buttons.
    ShowCounter();
}

void CounterPanel::ShowCounter()
{
    const TransferCounter& counter = Model.Counter();
    ShowTotal();
    lblCounterStartTime->setText(counter.StartTimeText());
    btnCounterState->setText(counter.StateCaption());
    btnCounterUpDown->setText(counter.DirectionCaption());
    // The top and bottom colours come from the counter together with the settings.
    const auto [top, bottom] = counter.Gradient(Model.Settings());
    lblCounterTotal->SetGradient(top, bottom);
}

void CounterPanel::ShowTotal()
{
    // Only the total is set here, which is what TfmMain::ShowCounterTotal calls on each change.
    lblCounterTotal->setText(Model.Counter().TotalText());
}
