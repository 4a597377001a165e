// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuotaPanel.h"

#include "MainParts.h"
#include "MeterModel.h"
#include "SkinArt.h"
#include "SkinWidgets.h"

#include <QLabel>
#include <QPushButton>

using namespace MainParts;

// The model is held by reference, so it must outlive the panel. The period and on/off buttons
// start with no text, and ShowQuota fills it in.
QuotaPanel::QuotaPanel(MeterModel& model, QWidget* parent)
    : DisplayPanel(parent, QStringLiteral("pnlQuota"), QStringLiteral("Transfer Quota")), Model(model),
      lblQuota(SkinLabel(this, QStringLiteral("lblQuota"), QRect(8, 18, 100, 22), 17, true, BrightText)),
      lblQuotaUsed(SkinLabel(this, QStringLiteral("lblQuotaUsed"), QRect(8, 56, 100, 18), 13, true, BrightText)),
      btnQuotaPeriod(Button(this, QStringLiteral("btnQuotaPeriod"), QString(), QRect(156, 20, 56, 17))),
      btnQuotaOn(Button(this, QStringLiteral("btnQuotaOn"), QString(), QRect(146, 56, 66, 17))),
      imgQuota(new QLabel(this))
{
    // The "+" and "-" buttons are kept only as locals, because nothing after construction changes
    // them; the panel uses only their clicks.
    QPushButton* btnQuotaUp = Button(this, QStringLiteral("btnQuotaUp"), QStringLiteral("+"), QRect(110, 20, 19, 17));
    lblQuota->setAccessibleName(QStringLiteral("Quota"));
    lblQuotaUsed->setAccessibleName(QStringLiteral("Quota used"));
    btnQuotaUp->setToolTip(QStringLiteral("Raise the allowance by 0.5 GB"));
    btnQuotaUp->setAccessibleName(QStringLiteral("Raise quota"));
    // The model's quota state is refreshed only when btnQuotaUpClick returns true. The "-" button
    // follows the same rule with btnQuotaDownClick.
    connect(btnQuotaUp, &QPushButton::clicked, this, [this] {
        if (Model.Quota().btnQuotaUpClick())
            Model.RefreshQuota();
    });
    QPushButton* btnQuotaDown =
        Button(this, QStringLiteral("btnQuotaDown"), QStringLiteral("-"), QRect(132, 20, 19, 17));
    btnQuotaDown->setToolTip(QStringLiteral("Lower the allowance by 0.5 GB"));
    btnQuotaDown->setAccessibleName(QStringLiteral("Lower quota"));
    connect(btnQuotaDown, &QPushButton::clicked, this, [this] {
        if (Model.Quota().btnQuotaDownClick())
            Model.RefreshQuota();
    });
    // Toggling the period and flipping the switch always refresh the quota, since neither handler
    // checks a result.
    connect(btnQuotaPeriod, &QPushButton::clicked, this, [this] {
        Model.Quota().TogglePeriod();
        Model.RefreshQuota();
    });
    Caption(this, QStringLiteral("lblQuotaUsedCaption"), QRect(8, 44, 60, 12), QStringLiteral("Used"), 9);
    // The button is checkable, so isChecked in the click handler already holds the state the click
    // has just set.
    btnQuotaOn->setCheckable(true);
    connect(btnQuotaOn, &QPushButton::clicked, this, [this] {
        Model.Quota().SetQuotaOn(btnQuotaOn->isChecked());
        Model.RefreshQuota();
    });
    imgQuota->setObjectName(QStringLiteral("imgQuota"));
    imgQuota->setGeometry(114, 48, 24, 24);
    // The picture is converted once, here. Afterwards ShowReached and the OK button only hide it
    // and show it again.
    imgQuota->setPixmap(QPixmap::fromImage(SkinArt::QuotaPicture()));

    // The warning takes the place of the gauge and the used amount; the allowance, its buttons,
    // the period and the switch stay in view and usable.
    pnlQuotaReached = ColoredPanel(this, QRect(4, 41, 138, 36), QColor(0x2A, 0x05, 0x05));
    // The warning panel is given an object name, so it can be found by name like the panel's other
    // controls.
    pnlQuotaReached->setObjectName(QStringLiteral("pnlQuotaReached"));
    SkinLabel(pnlQuotaReached, QStringLiteral("lblQuotaReached"), QRect(5, 3, 132, 13), 9, true,
              QColor(0xFF, 0x60, 0x60))
        ->setText(QStringLiteral("Transfer quota exceeded"));
    lblQuotaReachedValue =
        SkinLabel(pnlQuotaReached, QStringLiteral("lblQuotaReachedValue"), QRect(5, 19, 92, 14), 10, false, BrightText);
    QPushButton* btnQuotaReachedOK =
        Button(pnlQuotaReached, QStringLiteral("btnQuotaReachedOK"), QStringLiteral("OK"), QRect(100, 18, 34, 15));
    connect(btnQuotaReachedOK, &QPushButton::clicked, this, &QuotaPanel::btnQuotaReachedOKClick);
    // Hidden until ShowReached. Its rectangle (4, 41, 138, 36) covers the used amount at y 56 and
    // the picture at x 114; the allowance row at y 18–20 and the buttons at x 146 and beyond stay
    // outside it.
    pnlQuotaReached->hide();
}

// Every control is written from the model's TransferQuota. setChecked does not emit clicked, so
// showing the switch's state does not run its click handler and refresh the quota again.
void QuotaPanel::ShowQuota()
{
    const TransferQuota& quota = Model.Quota();
    lblQuota->setText(TransferQuota::QuotaText(quota.QuotaAmount));
    btnQuotaPeriod->setText(quota.QuotaPeriod);
    btnQuotaOn->setChecked(quota.QuotaOn);
    btnQuotaOn->setText(quota.QuotaOn ? QStringLiteral("Quota On") : QStringLiteral("Quota Off"));
    lblQuotaUsed->setText(TransferQuota::QuotaText(quota.QuotaUsedGB));
}

// raise keeps the warning above the siblings it overlaps. The picture is hidden as well, so
// nothing of it shows at the warning's edges.
void QuotaPanel::ShowReached()
{
    imgQuota->hide();
    lblQuotaReachedValue->setText(QStringLiteral("Quota: ") + TransferQuota::QuotaText(Model.Quota().QuotaAmount));
    pnlQuotaReached->show();
    pnlQuotaReached->raise();
}

// Only the view goes back to the gauge; the model's quota state is not touched here.
void QuotaPanel::btnQuotaReachedOKClick()
{
    pnlQuotaReached->hide();
    imgQuota->show();
}
