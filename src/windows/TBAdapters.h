// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Settings.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class PagedDialogFrame;
class QComboBox;
class QSpinBox;

// The modal choice of the monitored adapter and the graph's line speed. It edits the caller's
// settings record and asks the caller to write the settings file when saved.
class TfmTBAdapters : public QDialog {
    Q_OBJECT
public:
    static constexpr int DialogWidth = 530;
    static constexpr int DialogHeight = 382;
    static constexpr int AdaptersPage = 0;
    static constexpr int GraphScalePage = 1;

    TfmTBAdapters(SettingsRecord& settings, const QStringList& availAdapters, std::function<void()> saveSettings,
                  QWidget* parent = nullptr);
    ~TfmTBAdapters() override;

    int CurrentPage() const;

private:
    void CreateControls();
    void FormCreate(const QStringList& availAdapters);
    void ShowPage(int page);

    void cmbSpeedChange(int row);
    void btnSaveClick();

    SettingsRecord& Prefs;
    std::function<void()> SaveSettings;

    std::unique_ptr<PagedDialogFrame> Frame;
    QComboBox* cmbAdapters = nullptr;
    QComboBox* cmbSpeed = nullptr;
    QSpinBox* spinBPS = nullptr;
};
