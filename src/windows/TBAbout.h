// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VendorPages.h"

#include <QDialog>

class Environment;
class QLabel;

// The about window: the program's name and version, and the links to the maker's pages and
// to support, each opened through the Environment.
class TfmTBAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr int DialogWidth = 465;
    static constexpr int DialogHeight = 300;

    TfmTBAbout(const SettingsRecord& settings, Environment& environment, QWidget* parent = nullptr);

    void lblEmailClick();
    void lblMoreCreditsClick();
    void lblReviewersClick();
    void lblVisitWebClick();

private:
    void CreateControls();

    Environment& Env;
    const AboutLinks Links;
    QLabel* lblVersion = nullptr;
};
