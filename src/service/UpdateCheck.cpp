// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateCheck.h"

#include "CLComms.h"
#include "Globals.h"

namespace {

// QString::toDouble reads the C locale's full stop, never the user's decimal comma.
double VersionNumber(const QString& text, double fallback)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : fallback;
}

} // namespace

UpdateOffer UpdateCheck::HandleUpdateReply(const QString& reply)
{
    if (GetNodeVal(QStringLiteral("RES"), reply) != QStringLiteral("0"))
        return UpdateOffer::None;
    const double running = VersionNumber(ProgramVersion, 0);
    const double offered = VersionNumber(GetNodeVal(QStringLiteral("VERSION"), reply), running);
    if (offered > running)
        return GetNodeVal(QStringLiteral("FORCE"), reply) == QStringLiteral("Y") ? UpdateOffer::EssentialUpdate
                                                                                 : UpdateOffer::Update;
    if (!ManualUpdateCheck)
        return UpdateOffer::None;
    ManualUpdateCheck = false;
    return UpdateOffer::LatestVersion;
}

QString UpdatePageUrl(const QString& serviceUrl)
{
    return serviceUrl + QStringLiteral("/update.php");
}
