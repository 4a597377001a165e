// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateCheck.h"

#include "CLComms.h"
#include "Globals.h"
#include "VendorPages.h"

#include <algorithm>

namespace {

// QString::toDouble reads the C locale's full stop, never the user's decimal comma.
double VersionNumber(const QString& text, double fallback)
{
    // A reading of "8.1" gives 8.1; a text such as "8.1b", or an empty one, fails to read and
    // gives the fallback instead.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : fallback;
}

QDate MovedOn(UpdateFrequency frequency, const QDate& from)
{
    // Monthly follows QDate::addMonths, so 31 January moves to the last day of February; Never has
    // no next date and gives an invalid QDate.
    switch (frequency) {
    case UpdateFrequency::Daily:
        return from.addDays(1);
    case UpdateFrequency::Weekly:
        return from.addDays(7);
    case UpdateFrequency::Monthly:
        return from.addMonths(1);
    case UpdateFrequency::Never:
        break;
    }
    return {};
}

} // namespace

UpdateOffer UpdateCheck::HandleUpdateReply(const QString& reply)
{
    // Any RES but "0" is a failed check and shows nothing; the manual flag then stays as it was.
    if (GetNodeVal(QStringLiteral("RES"), reply) != QStringLiteral("0"))
        return UpdateOffer::None;
    const double running = VersionNumber(ProgramVersion, 0);
    // Running 8.1 with VERSION "8.2" is an offer; an unreadable VERSION falls back to the running
    // number, and 8.1 > 8.1 is false, so nothing newer is offered.
    const double offered = VersionNumber(GetNodeVal(QStringLiteral("VERSION"), reply), running);
    if (offered > running)
        return GetNodeVal(QStringLiteral("FORCE"), reply) == QStringLiteral("Y") ? UpdateOffer::EssentialUpdate
                                                                                 : UpdateOffer::Update;
    // An automatic check with nothing newer stays silent; an offer leaves the manual flag set, and
    // only this answer clears it.
    if (!ManualUpdateCheck)
        return UpdateOffer::None;
    ManualUpdateCheck = false;
    return UpdateOffer::LatestVersion;
}

QString UpdatePageUrl(const QString& serviceUrl)
{
    return VendorPageUrl(serviceUrl, QStringLiteral("update.php")).toString(QUrl::FullyEncoded);
}

UpdateFrequency UpdateFrequencyOf(int chkUpdate)
{
    // Example: ChkUpdate -1 or 7 gives Weekly, 2 gives Monthly.
    if (chkUpdate < int(UpdateFrequency::Daily) || chkUpdate > int(UpdateFrequency::Never))
        return UpdateFrequency::Weekly;
    return UpdateFrequency(chkUpdate);
}

bool TakeAutomaticCheck(int chkUpdate, QDate& nextCheck, const QDate& today)
{
    const UpdateFrequency frequency = UpdateFrequencyOf(chkUpdate);
    if (frequency == UpdateFrequency::Never)
        return false;
    // A date further ahead than one period was saved while the clock was wrong; kept, it would
    // stop the checks until that date.
    if (nextCheck.isValid() && today < nextCheck && nextCheck <= MovedOn(frequency, today))
        return false;
    // Weekly, today 10 March: a saved 12 March holds the check back, while a saved 30 March, 10
    // March or 1 March lets it run and saves 17 March.
    nextCheck = MovedOn(frequency, today);
    return true;
}

QDate NextCheckAfterChoice(int chkUpdate, const QDate& nextCheck, const QDate& today)
{
    const UpdateFrequency frequency = UpdateFrequencyOf(chkUpdate);
    // An invalid date stays invalid, and TakeAutomaticCheck then runs the next check at once.
    if (frequency == UpdateFrequency::Never || !nextCheck.isValid())
        return nextCheck;
    // Monthly to Daily with 10 April saved and today 10 March gives 11 March; min never moves a
    // date later, so a longer period keeps the earlier date.
    return std::min(nextCheck, MovedOn(frequency, today));
}
