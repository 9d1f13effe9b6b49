#pragma once

#include "platform/updates/Updater.h"

#include <QDateTime>
#include <QObject>
#include <optional>

namespace Tessery {

// Announces that a mirrored property of the updater changed, so views read it again.
class UpdaterObservation : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void changed();
};

// One property of the updater, read through on every access (nothing cached) and
// announced whenever the updater reports a change of it.
template <typename T>
class ObservableUpdater : public UpdaterObservation {
public:
    using Getter = T (Platform::Updater::*)() const;
    using Notifier = void (Platform::Updater::*)();

    ObservableUpdater(Platform::Updater& updater, Getter getter, Notifier notifier, QObject* parent = nullptr)
        : UpdaterObservation(parent)
        , m_updater(updater)
        , m_getter(getter) {
        connect(&updater, notifier, this, &UpdaterObservation::changed);
    }

    Platform::Updater& updater() const { return m_updater; }
    T value() const { return (m_updater.*m_getter)(); }

private:
    Platform::Updater& m_updater;
    Getter m_getter;
};

// The same for a property that can be written: writing sets it on the updater and
// announces the change (the updater's report announces it once more).
template <typename T>
class WritableObservableUpdater : public ObservableUpdater<T> {
public:
    using Setter = void (Platform::Updater::*)(T);

    WritableObservableUpdater(Platform::Updater& updater, typename ObservableUpdater<T>::Getter getter,
                              Setter setter, typename ObservableUpdater<T>::Notifier notifier,
                              QObject* parent = nullptr)
        : ObservableUpdater<T>(updater, getter, notifier, parent)
        , m_setter(setter) {}

    void setValue(T value) {
        (this->updater().*m_setter)(value);
        emit this->changed();
    }

private:
    Setter m_setter;
};

template <typename T>
using UpdaterSetting = WritableObservableUpdater<T>;
template <typename T>
using UpdaterValue = ObservableUpdater<T>;

// The settings and the value the Updates pane shows.
inline UpdaterSetting<bool>* automaticChecksSetting(Platform::Updater& updater, QObject* parent) {
    return new UpdaterSetting<bool>(updater, &Platform::Updater::automaticallyChecksForUpdates,
                                    &Platform::Updater::setAutomaticallyChecksForUpdates,
                                    &Platform::Updater::automaticallyChecksForUpdatesChanged, parent);
}
inline UpdaterSetting<double>* checkIntervalSetting(Platform::Updater& updater, QObject* parent) {
    return new UpdaterSetting<double>(updater, &Platform::Updater::updateCheckInterval,
                                      &Platform::Updater::setUpdateCheckInterval,
                                      &Platform::Updater::updateCheckIntervalChanged, parent);
}
inline UpdaterSetting<bool>* automaticDownloadsSetting(Platform::Updater& updater, QObject* parent) {
    return new UpdaterSetting<bool>(updater, &Platform::Updater::automaticallyDownloadsUpdates,
                                    &Platform::Updater::setAutomaticallyDownloadsUpdates,
                                    &Platform::Updater::automaticallyDownloadsUpdatesChanged, parent);
}
inline UpdaterSetting<bool>* systemProfileSetting(Platform::Updater& updater, QObject* parent) {
    return new UpdaterSetting<bool>(updater, &Platform::Updater::sendsSystemProfile,
                                    &Platform::Updater::setSendsSystemProfile,
                                    &Platform::Updater::sendsSystemProfileChanged, parent);
}
inline UpdaterValue<std::optional<QDateTime>>* lastCheckValue(Platform::Updater& updater, QObject* parent) {
    return new UpdaterValue<std::optional<QDateTime>>(updater, &Platform::Updater::lastUpdateCheckDate,
                                                      &Platform::Updater::lastUpdateCheckDateChanged, parent);
}

} // namespace Tessery
