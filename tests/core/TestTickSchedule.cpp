// SPDX-License-Identifier: GPL-3.0-or-later
#include "TickSchedule.h"

#include <QTest>

#include <vector>

class TestTickSchedule : public QObject {
    Q_OBJECT

private slots:
    void DutiesFallDueAtTheirTicks_data();
    void DutiesFallDueAtTheirTicks();
    void UpdateCheckOnlyAtMinuteTwenty();
};

namespace {

// Runs a fresh schedule through `ticks` calls of Advance and collects the 1-based ticks at which
// the chosen member of the returned TickDuties is true. The member pointer lets one helper serve
// every duty.
std::vector<int> TicksWhere(int ticks, bool TickDuties::*duty)
{
    TickSchedule schedule;
    std::vector<int> due;
    for (int tick = 1; tick <= ticks; ++tick) {
        if (schedule.Advance().*duty)
            due.push_back(tick);
    }
    return due;
}

} // namespace

void TestTickSchedule::DutiesFallDueAtTheirTicks_data()
{
    // The duty column is an index into the member-pointer array in DutiesFallDueAtTheirTicks, so
    // its numbering must follow that array: 0 tray image, 1 ticker slot, 2 quota slot, 3 periodic
    // write.
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("duty");
    QTest::addColumn<std::vector<int>>("expected");

    // The tray image ticks are unevenly spaced, with gaps of 2, 3 and 4. They are pinned one by
    // one rather than as a period.
    QTest::newRow("tray image") << 24 << 0 << std::vector<int>{2, 4, 6, 9, 11, 15, 17, 21, 23};
    QTest::newRow("ticker slot") << 24 << 1 << std::vector<int>{6, 12, 18, 24};
    QTest::newRow("quota slot") << 64 << 2 << std::vector<int>{16, 32, 48, 64};
    // The periodic write's gaps are 300 and then 301, so the row fixes the exact ticks, not just
    // an interval.
    QTest::newRow("periodic write") << 1203 << 3 << std::vector<int>{300, 601, 902, 1203};
}

void TestTickSchedule::DutiesFallDueAtTheirTicks()
{
    QFETCH(int, ticks);
    QFETCH(int, duty);
    QFETCH(std::vector<int>, expected);
    constexpr bool TickDuties::*duties[] = {&TickDuties::TrayIcon, &TickDuties::TickerSlot, &TickDuties::QuotaSlot,
                                            &TickDuties::PeriodicWrite};
    QCOMPARE(TicksWhere(ticks, duties[duty]), expected);
}

void TestTickSchedule::UpdateCheckOnlyAtMinuteTwenty()
{
    // Only MinuteStep is called here, never Advance. Across 5000 calls it must be true exactly
    // once, at call 1181.
    TickSchedule schedule;
    std::vector<int> due;
    for (int tick = 1; tick <= 5000; ++tick) {
        if (schedule.MinuteStep())
            due.push_back(tick);
    }
    QCOMPARE(due, std::vector<int>{1181});
}

QTEST_APPLESS_MAIN(TestTickSchedule)
#include "TestTickSchedule.moc"
