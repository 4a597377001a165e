// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MeterModel.h"

// A main window that shows nothing, for the tests and benchmarks that read the model's state
// instead; one that needs to see a step overrides it.
class SilentView : public MeterView {
public:
    void ShowCounterTotal() override {}
    void ShowGraph() override {}
    void ShowRates() override {}
    void ShowTrayImage(int) override {}
    void ShowQuota() override {}
    void ShowQuotaReached() override {}
    void ShowTime(const QTime&) override {}
    void ShowDuration(double) override {}
    void ShowAddresses() override {}
    void ShowUpdateOffer(UpdateOffer) override {}
};
