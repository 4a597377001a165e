// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// What the reply to an update check asks of the program.
enum class UpdateOffer {
    // Nothing to show: a failed check, or no newer version on a check nobody asked for.
    None,
    // A newer version: the ticker message, then the question whether to update.
    Update,
    // A newer, essential version: update now or end the program.
    EssentialUpdate,
    // No newer version on a check the user asked for.
    LatestVersion,
};

// The update check's state: whether the user asked for the check that is under way.
class UpdateCheck {
public:
    static inline const QString UpdateAvailableMessage = QStringLiteral("Program update available");
    static inline const QString UpdateQuestion =
        QStringLiteral("There is an update available for Tallybird.\rWould you like to update now?");
    static inline const QString EssentialQuestion = QStringLiteral(
        "There is an essential update required for Tallybird.\rClick Yes to update now or No to close the application.");
    static inline const QString LatestVersionMessage = QStringLiteral("You are running the latest version.");

    // "Check Now for Update": set after the check is queued.
    void SetManual() { ManualUpdateCheck = true; }
    // The automatic check at minute 20 clears it after queuing.
    void ClearManual() { ManualUpdateCheck = false; }
    bool Manual() const { return ManualUpdateCheck; }

    // The trimmed reply to command 12400. Versions are decimal numbers with a full stop whatever
    // the locale; one that cannot be read counts as the running version. The latest-version
    // answer clears the manual flag.
    UpdateOffer HandleUpdateReply(const QString& reply);

private:
    bool ManualUpdateCheck = false;
};

// The update page: the service's "/update.php".
QString UpdatePageUrl(const QString& serviceUrl);

// How often the automatic check runs: the "ChkUpdate" setting holds the index of the choice.
enum class UpdateFrequency { Daily = 0, Weekly = 1, Monthly = 2, Never = 3 };
inline const QStringList UpdateFrequencyNames{QStringLiteral("Daily"), QStringLiteral("Weekly"),
                                              QStringLiteral("Monthly"), QStringLiteral("Never")};

// The stored choice; a value that is none of them counts as Weekly, the first-run choice.
UpdateFrequency UpdateFrequencyOf(int chkUpdate);

// Whether the automatic check may run today; when it may, the next one is moved on from today by
// a day, a week or a month. An unreadable date does not hold the check back, nor one more than a
// period ahead of today.
bool TakeAutomaticCheck(int chkUpdate, QDate& nextCheck, const QDate& today);

// The next check after the choice changed to chkUpdate: a shorter period than before is not
// held back by a date set for the longer one.
QDate NextCheckAfterChoice(int chkUpdate, const QDate& nextCheck, const QDate& today);
