// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ColorSchemes.h"
#include "Settings.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class ColorSwatch;
class PagedDialogFrame;
class QCheckBox;
class QComboBox;
class QSlider;

// The modal settings: start-up, staying on top, the monthly quota's start day, the update
// frequency, the main window's transparency and the two graph colours. It edits the caller's
// settings record, which reaches the file at the next save; the transparency shows on the main
// window while the slider moves.
class TfmTBSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr int DialogWidth = 530;
    static constexpr int DialogHeight = 387;
    static constexpr int SettingsPage = 0;
    static constexpr int VisualPage = 1;

    // applyTransparency shows the record's Transparancy on the main window; checkNowForUpdate
    // starts the check the user asks for. A changed update frequency places the next automatic
    // check from today.
    TfmTBSettings(SettingsRecord& settings, const QDate& today, std::function<void()> applyTransparency,
                  std::function<void()> checkNowForUpdate, QWidget* parent = nullptr);
    ~TfmTBSettings() override;

    int CurrentPage() const;
    // Cancel and Escape: the transparency goes back to what it was at opening.
    void reject() override;

private:
    void CreateControls();
    void CreateSettingsPage();
    void CreateVisualPage();
    void FormCreate();

    void StepSwatch(Direction direction);
    void trakTransparancyChange(int position);
    void btnSaveClick();

    SettingsRecord& Prefs;
    QDate Today;
    std::function<void()> ApplyTransparency;
    std::function<void()> CheckNowForUpdate;
    int OpeningTransparancy = 0;
    // The colours as the swatches step them, written to Prefs only by Save.
    SettingsRecord Pending;

    std::unique_ptr<PagedDialogFrame> Frame;
    QCheckBox* chkStart = nullptr;
    QCheckBox* chkTray = nullptr;
    QCheckBox* chkAlwaysOnTop = nullptr;
    QComboBox* cmbCheckUpdate = nullptr;
    QComboBox* cmbQuotaStartDay = nullptr;
    QSlider* trakTransparancy = nullptr;
    ColorSwatch* shpTransmit = nullptr;
    ColorSwatch* shpReceive = nullptr;
};
