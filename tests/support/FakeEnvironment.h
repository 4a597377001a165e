// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Environment.h"
#include "ChannelWorker.h"
#include "IPHelper.h"
#include "TestFiles.h"

#include <QList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

// One scripted reading of the interface table.
struct ScriptedReading {
    int Result = TableResult::Success;
    std::vector<InterfaceRow> Rows;
    bool Throws = false;
};

// A reading that succeeds with these rows.
inline ScriptedReading Reading(std::vector<InterfaceRow> rows)
{
    return ScriptedReading{TableResult::Success, std::move(rows), false};
}

// Gives the scripted readings in order; the last one repeats once the script runs out.
class FakeInterfaceTable : public InterfaceTable {
public:
    int ReadInterfaceTable(std::vector<InterfaceRow>& rows) override;
    void Script(std::initializer_list<ScriptedReading> readings) { Readings.assign(readings); }
    void Append(const ScriptedReading& reading) { Readings.push_back(reading); }
    int ReadCount = 0;

private:
    std::deque<ScriptedReading> Readings;
};

class FakeNotificationArea : public NotificationArea {
    Q_OBJECT
public:
    bool IsAvailable() const override { return Available; }
    void SetIcon(const QIcon& icon) override { Icon = icon; }
    void SetToolTip(const QString& text) override { ToolTip = text; }
    void SetVisible(bool visible) override { Visible = visible; }
    bool IsVisible() const override { return Visible; }
    void SetContextMenu(QMenu* menu) override { Menu = menu; }
    // Each message asked for, as "title: text", whether the icon shows or not.
    void ShowMessage(const QString& title, const QString& text) override
    {
        Balloons << title + QStringLiteral(": ") + text;
    }
    void Click() { emit Activated(); }

    bool Available = true;
    bool Visible = false;
    QIcon Icon;
    QString ToolTip;
    QMenu* Menu = nullptr;
    QStringList Balloons;
};

// Records each message as "title: text"; without a service every message comes back unanswered.
class FakeDesktopNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    void Notify(const QString& title, const QString& text) override
    {
        Messages << title + QStringLiteral(": ") + text;
        if (!ServiceRuns)
            emit Unanswered(title, text);
    }

    bool ServiceRuns = true;
    QStringList Messages;
};

// An Environment of fakes: temporary folders, a settable clock, scripted answers.
class FakeEnvironment : public Environment {
public:
    FakeEnvironment();

    QDateTime Now() const override;
    // Runs with Clock, less the steps of the wall clock: moving Clock is time that passes.
    qint64 MonotonicMsecs() const override { return Clock.toMSecsSinceEpoch() - WallClockSteps; }
    InterfaceTable& Interfaces() override { return Table; }
    QString DataFolder() const override { return DataPath; }
    QString AutostartFolder() const override { return Folders.path() + QStringLiteral("/autostart"); }
    QString ExecutablePath() const override { return QStringLiteral("/opt/tallybird/bin/tallybird"); }
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void ShowMessage(QWidget* parent, const QString& text) override;
    // Shown as every message is, and recorded among the failures too.
    void ShowError(QWidget* parent, const QString& text) override;
    // Takes the next of SaveAnswers (empty, a cancel, when none is left), with the suffix
    // added to a name without one as the real dialog does.
    QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                            const QString& defaultSuffix) override;
    void OpenUrl(const QUrl& url) override { OpenedUrls << url; }
    NotificationArea& Tray() override { return TrayArea; }
    DesktopNotifier& Notifier() override { return Notifications; }
    bool IsOnline() override { return Online; }
    QStringList HostAddresses() override { return HostAddressList; }
    QString DefaultRouteAddress() override { return RouteAddress; }
    // Made by MakeWorker; none when it is not set, as where the channel module is missing.
    std::unique_ptr<CommandPoster> CommandWorker(const ChannelWorkerConfig& config, QString* error) override;
    // Records the time; never touches the machine's clock.
    bool SetSystemClock(const QDateTime& time, QString* reason) override;

    // The wall clock moves by seconds while no time passes, as NTP, a date set by hand or a
    // resume from suspend moves it.
    void StepWallClock(qint64 seconds)
    {
        Clock = Clock.addSecs(seconds);
        WallClockSteps += seconds * 1000;
    }

    // The settings file's path in the temporary data folder.
    QString SettingsPath() const { return DataPath + QStringLiteral("Tallybird.ini"); }

    QTemporaryDir Folders;
    QString DataPath;
    QDateTime Clock;
    qint64 WallClockSteps = 0;
    bool ClockThrows = false;
    FakeInterfaceTable Table;
    FakeNotificationArea TrayArea;
    FakeDesktopNotifier Notifications;
    bool Online = false;
    QStringList HostAddressList;
    QString RouteAddress;
    std::function<std::unique_ptr<CommandPoster>(const ChannelWorkerConfig&)> MakeWorker;
    QList<ChannelWorkerConfig> WorkerConfigs;
    QList<bool> Answers; // taken one per question; No when none is left
    QStringList Questions;
    QStringList Messages; // every message box, failures too, in order
    QStringList Errors;   // those of them told as failures
    QList<QUrl> OpenedUrls;
    QStringList SaveAnswers;
    QStringList SaveDialogs; // "title|filter" of each save dialog opened
    QList<QDateTime> ClockSettings; // each time the clock was to be set to
    QString ClockRefusal;           // when not empty, the clock is not set, for this reason
};

// A settings file left by an earlier run, holding these lines; keys it lacks load as absent.
inline void WriteSettings(FakeEnvironment& env, const QString& lines)
{
    WriteFile(env.SettingsPath(), ("[Program]\nExists=YES\n" + lines).toUtf8());
}
