#pragma once

#include "platform/defaults/UserDefaults.h"
#include "platform/updates/Updater.h"
#include "updater/ObservableUpdater.h"

#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Tessery {

class TessIncludeBetas;
class TessUpdaterDelegate;

// The "Updates" pane: the updater's own settings (automatic checks and their
// interval, automatic downloads, anonymous system information), the beta setting,
// "Check Now…" and the date of the last check. Every control writes at once; the
// interval and automatic downloads are enabled only while automatic checks are on.
class UpdatesPreferencesView : public QWidget {
    Q_OBJECT

public:
    UpdatesPreferencesView(Platform::Updater& updater, TessUpdaterDelegate& delegate,
                           Platform::UserDefaults& defaults = Platform::UserDefaults::standard(),
                           QWidget* parent = nullptr);

    QCheckBox* automaticChecksBox() const { return m_automaticChecks; }
    QComboBox* frequencyPicker() const { return m_frequency; }
    QPushButton* checkNowButton() const { return m_checkNow; }
    QCheckBox* betasBox() const { return m_betas; }
    QCheckBox* automaticDownloadsBox() const { return m_automaticDownloads; }
    QCheckBox* systemProfileBox() const { return m_systemProfile; }
    QLabel* lastCheckLabel() const { return m_lastCheck; }
    TessUpdaterDelegate& delegate() const { return m_delegate; }

    // "Today at 14:05", "Yesterday at 09:10", else the long date with the short time.
    static QString formatLastCheck(const std::optional<QDateTime>& date, const QDateTime& now);

private:
    QWidget* makeCheckRow();
    QWidget* makeOptions();
    QCheckBox* addOption(QVBoxLayout* layout, const QString& title, const QString& help);
    void refresh();

    Platform::Updater& m_updater;
    TessUpdaterDelegate& m_delegate;
    UpdaterSetting<bool>* m_automaticChecksSetting;
    UpdaterSetting<double>* m_updateFrequency;
    TessIncludeBetas* m_includeBetas;
    UpdaterSetting<bool>* m_systemProfileSetting;
    UpdaterSetting<bool>* m_automaticDownloadsSetting;
    UpdaterValue<std::optional<QDateTime>>* m_lastCheckValue;

    QCheckBox* m_automaticChecks = nullptr;
    QComboBox* m_frequency = nullptr;
    QPushButton* m_checkNow = nullptr;
    QCheckBox* m_betas = nullptr;
    QCheckBox* m_automaticDownloads = nullptr;
    QCheckBox* m_systemProfile = nullptr;
    QLabel* m_lastCheck = nullptr;
};

} // namespace Tessery
