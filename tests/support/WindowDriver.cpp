// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowDriver.h"

#include "FakeEnvironment.h"
#include "Main.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

std::unique_ptr<TfmMain> Started(FakeEnvironment& env)
{
    // ShowAtStart may post queued calls to the window. Delivering MetaCall events directly runs
    // them now without an event loop, and before the animation is driven to its end.
    auto window = std::make_unique<TfmMain>(env);
    window->ShowAtStart();
    // What the event loop would run first: the start-up problems' message box.
    QCoreApplication::sendPostedEvents(window.get(), QEvent::MetaCall);
    // Each direct call advances the start-up animation one step; the loop stops only once
    // StartupRunning reports false.
    while (window->StartupRunning())
        window->tmrAnimTimer();
    return window;
}

void RunTicks(TfmMain& window, int count)
{
    for (int i = 0; i < count; ++i)
        window.tmrSecTimerTimer();
}

void RunSeconds(TfmMain& window, FakeEnvironment& env, int count)
{
    for (int i = 0; i < count; ++i) {
        // The fake clock moves before each tick, so the tick sees a time one second later than the
        // one before.
        env.Clock = env.Clock.addSecs(1);
        window.tmrSecTimerTimer();
    }
}

QString Text(const TfmMain& window, const char* name)
{
    const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    // The marker text makes a QCOMPARE failure name the label that was not found.
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

void Click(TfmMain& window, const char* name)
{
    auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
    // On a missing button the failure is recorded, and only this helper returns.
    QVERIFY2(button, name);
    button->click();
}
