#pragma once

#include "platform/defaults/UserDefaults.h"
#include "platform/updates/UpdateError.h"
#include "platform/updates/UpdateFeed.h"
#include "platform/updates/UpdaterDelegate.h"
#include "platform/updates/UpdaterUserDriver.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <optional>

namespace Platform {

class SerialQueue;

// The application's update checker. Its settings live in the user defaults, each
// with a change signal; the feed address comes from the delegate, else from the
// bundle's information dictionary. A check reads the feed over HTTPS off the main
// thread, compares the versions and tells the user driver; automatic checks run by
// the interval while they are on. It never downloads or runs an installer.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(double updateCheckInterval READ updateCheckInterval WRITE setUpdateCheckInterval NOTIFY
                   updateCheckIntervalChanged)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates WRITE
                   setAutomaticallyDownloadsUpdates NOTIFY automaticallyDownloadsUpdatesChanged)
    Q_PROPERTY(bool sendsSystemProfile READ sendsSystemProfile WRITE setSendsSystemProfile NOTIFY
                   sendsSystemProfileChanged)

public:
    // The bundle as the updater reads it: identifier, version and information
    // dictionary (feedURLKey, updateChannelKey).
    struct Bundle {
        std::optional<QString> identifier;
        QString shortVersion;
        std::optional<QVariantMap> info;

        // This build's, from BundleInfo.
        static Bundle main();
    };

    static inline const QString feedURLKey = QStringLiteral("SUFeedURL");
    static inline const QString updateChannelKey = QStringLiteral("TessUpdateChannel");

    // The user-default keys of the settings.
    struct Keys {
        static inline const QString automaticChecks = QStringLiteral("SUEnableAutomaticChecks");
        static inline const QString checkInterval = QStringLiteral("SUScheduledCheckInterval");
        static inline const QString automaticDownloads = QStringLiteral("SUAutomaticallyUpdate");
        static inline const QString sendsSystemProfile = QStringLiteral("SUSendProfileInfo");
        static inline const QString lastCheck = QStringLiteral("SULastCheckTime");
        // Set by tests only: also accept feeds over plain HTTP on the loopback interface.
        static inline const QString allowLoopbackHTTP = QStringLiteral("SUAllowLoopbackHTTP");
    };

    static constexpr double defaultCheckInterval = 86400;
    // Automatic checks never run more often than this, whatever the setting says.
    static constexpr double minimumCheckInterval = 3600;
    // Nor less often than this: a longer or non-finite setting reads as this long.
    static constexpr double maximumCheckInterval = 366.0 * 86400;

    explicit Updater(UserDefaults& defaults = UserDefaults::standard(), Bundle bundle = Bundle::main(),
                     QObject* parent = nullptr);
    ~Updater() override;

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    double updateCheckInterval() const;
    void setUpdateCheckInterval(double seconds);
    // Kept as a setting only: this updater never downloads.
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);
    bool sendsSystemProfile() const;
    void setSendsSystemProfile(bool on);
    std::optional<QDateTime> lastUpdateCheckDate() const;

    UpdaterDelegate* delegate() const { return m_delegate; }
    // Not owned; it must outlive the updater's checks.
    void setDelegate(UpdaterDelegate* delegate) { m_delegate = delegate; }
    UpdaterUserDriver* userDriver() const { return m_userDriver.get(); }
    void setUserDriver(std::unique_ptr<UpdaterUserDriver> driver);

    const Bundle& bundle() const { return m_bundle; }
    // The address the next check reads: the delegate's, else the bundle's, with the
    // system profile added while it is sent. None when neither gives one.
    std::optional<QUrl> feedURL();

    // Starts the schedule of automatic checks.
    void start();
    // A check the user asked for: its outcome is always shown. While a check runs, the
    // user is told so and that check's outcome is shown. `sender` is unused.
    void checkForUpdates(QObject* sender = nullptr);
    // An automatic check: a newer version is shown, failures are only logged.
    void checkForUpdatesInBackground();
    bool isChecking() const { return m_checking; }
    // When the next automatic check is due; none while automatic checks are off or
    // before start().
    std::optional<QDateTime> nextScheduledCheck() const;

signals:
    void automaticallyChecksForUpdatesChanged();
    void updateCheckIntervalChanged();
    void automaticallyDownloadsUpdatesChanged();
    void sendsSystemProfileChanged();
    void lastUpdateCheckDateChanged();
    void checkingChanged(bool checking);
    // A check's outcome, after the user driver was told.
    void updateFound(const Platform::UpdateItem& update, bool userInitiated);
    void noUpdateFound(bool userInitiated);
    void checkFailed(const QString& description, bool userInitiated);

private:
    void check(bool userInitiated);
    void finish(bool userInitiated, const std::optional<UpdateItem>& update, std::exception_ptr error);
    void reschedule();

    UserDefaults& m_defaults;
    Bundle m_bundle;
    UpdaterDelegate* m_delegate = nullptr;
    std::unique_ptr<UpdaterUserDriver> m_userDriver;
    bool m_started = false;
    bool m_checking = false;
    // Whether the user asked for the running check (or asked again while it ran).
    bool m_checkUserInitiated = false;
    QTimer m_schedule;
    // Raised on main when the updater goes, read by the check on m_queue.
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    // Declared last: its destructor waits for a check still running.
    std::unique_ptr<SerialQueue> m_queue;
};

} // namespace Platform
