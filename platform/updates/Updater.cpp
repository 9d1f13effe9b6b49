/*
 * Runs update checks for the app. Its settings live in UserDefaults, and each change to them
 * re-emits a signal; some changes also reschedule the single-shot timer. check resolves the feed
 * address on main and marks a check as running. On the serial queue it then fetches and parses the
 * feed and picks the newest release, posting the outcome back to main. There finish records the
 * time, tells the user driver, emits a signal and reschedules. While m_checking is set, the timer
 * stays stopped and further calls fold into the running check.
 */
#include "platform/updates/Updater.h"

#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/SerialQueue.h"
#include "platform/core/BundleInfo.h"
#include "platform/log/Logger.h"
#include "platform/updates/FeedFetch.h"

#include <QLocale>
#include <QPointer>
#include <QSysInfo>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform {

namespace {

const Logger& logger() {
    static const Logger instance(QStringLiteral("platform.updates"), QStringLiteral("Updater"));
    return instance;
}

} // namespace

// Built from build-time BundleInfo values; an empty channel leaves its key absent rather than
// stored empty.
Updater::Bundle Updater::Bundle::main() {
    QVariantMap info;
    info.insert(feedURLKey, QString::fromUtf8(BundleInfo::updateFeedURL));
    const QString channel = QString::fromUtf8(BundleInfo::updateChannel);
    if (!channel.isEmpty()) {
        info.insert(updateChannelKey, channel);
    }
    return {QString::fromUtf8(BundleInfo::identifier), QString::fromUtf8(BundleInfo::shortVersion), info};
}

Updater::Updater(UserDefaults& defaults, Bundle bundle, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_bundle(std::move(bundle))
    , m_queue(std::make_unique<SerialQueue>(QStringLiteral("Updates"))) {
    // Each firing runs one background check, and finish's reschedule sets the next wait.
    m_schedule.setSingleShot(true);
    connect(&m_schedule, &QTimer::timeout, this, &Updater::checkForUpdatesInBackground);
    // Keys that move the due time (on/off, interval, last check) also call reschedule; the others
    // only re-emit their signal.
    const auto notify = [this](const QString& key, void (Updater::*changed)(), bool reschedules) {
        m_defaults.observe(key, this, [this, changed, reschedules] {
            emit(this->*changed)();
            if (reschedules) {
                reschedule();
            }
        });
    };
    notify(Keys::automaticChecks, &Updater::automaticallyChecksForUpdatesChanged, true);
    notify(Keys::checkInterval, &Updater::updateCheckIntervalChanged, true);
    notify(Keys::automaticDownloads, &Updater::automaticallyDownloadsUpdatesChanged, false);
    notify(Keys::sendsSystemProfile, &Updater::sendsSystemProfileChanged, false);
    notify(Keys::lastCheck, &Updater::lastUpdateCheckDateChanged, true);
}

Updater::~Updater() {
    // A check in flight stops at its next progress report instead of holding up the exit.
    m_cancelled->store(true);
}

bool Updater::automaticallyChecksForUpdates() const {
    // Off until the user turns it on: nothing goes to the network unasked.
    const QVariant value = m_defaults.value(Keys::automaticChecks);
    // An unset key reads as false.
    return value.isValid() && value.toBool();
}

void Updater::setAutomaticallyChecksForUpdates(bool on) {
    m_defaults.setValue(Keys::automaticChecks, on);
}

double Updater::updateCheckInterval() const {
    const QVariant value = m_defaults.value(Keys::checkInterval);
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    // The setting is the user's file: an infinite or huge value must not reach the
    // conversion to milliseconds.
    if (!ok || !std::isfinite(seconds) || seconds <= 0) {
        return defaultCheckInterval;
    }
    return std::min(seconds, maximumCheckInterval);
}

void Updater::setUpdateCheckInterval(double seconds) {
    m_defaults.setValue(Keys::checkInterval, seconds);
}

bool Updater::automaticallyDownloadsUpdates() const {
    return m_defaults.boolValue(Keys::automaticDownloads);
}

void Updater::setAutomaticallyDownloadsUpdates(bool on) {
    m_defaults.setValue(Keys::automaticDownloads, on);
}

bool Updater::sendsSystemProfile() const {
    return m_defaults.boolValue(Keys::sendsSystemProfile);
}

void Updater::setSendsSystemProfile(bool on) {
    m_defaults.setValue(Keys::sendsSystemProfile, on);
}

std::optional<QDateTime> Updater::lastUpdateCheckDate() const {
    // An absent or unreadable stored text gives an invalid date, and so no date.
    const QDateTime date = QDateTime::fromString(m_defaults.string(Keys::lastCheck), Qt::ISODateWithMs);
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

void Updater::setUserDriver(std::unique_ptr<UpdaterUserDriver> driver) {
    m_userDriver = std::move(driver);
}

std::optional<QUrl> Updater::feedURL() {
    // The delegate's address wins; the bundle's info is read only when the delegate gives none,
    // and only if the value is a string.
    std::optional<QString> address = m_delegate ? m_delegate->feedURLString(*this) : std::nullopt;
    if (!address && m_bundle.info) {
        const QVariant stored = m_bundle.info->value(feedURLKey);
        if (stored.typeId() == QMetaType::QString) {
            address = stored.toString();
        }
    }
    if (!address || address->isEmpty()) {
        return std::nullopt;
    }
    QUrl url(*address, QUrl::StrictMode);
    // The profile is added as query items to any existing query, and only when the user allows it.
    if (sendsSystemProfile() && url.isValid()) {
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("appVersion"), m_bundle.shortVersion);
        query.addQueryItem(QStringLiteral("osName"), QSysInfo::productType());
        query.addQueryItem(QStringLiteral("osVersion"), QSysInfo::productVersion());
        query.addQueryItem(QStringLiteral("cpuArchitecture"), QSysInfo::currentCpuArchitecture());
        query.addQueryItem(QStringLiteral("lang"), QLocale().name());
        url.setQuery(query);
    }
    return url;
}

void Updater::start() {
    m_started = true;
    reschedule();
}

void Updater::checkForUpdates(QObject*) {
    check(true);
}

void Updater::checkForUpdatesInBackground() {
    check(false);
}

std::optional<QDateTime> Updater::nextScheduledCheck() const {
    if (!m_started || !automaticallyChecksForUpdates()) {
        return std::nullopt;
    }
    const auto last = lastUpdateCheckDate();
    if (!last) {
        // With no previous check, one is due now.
        return QDateTime::currentDateTimeUtc();
    }
    // An interval below minimumCheckInterval is raised to it, so checks cannot run back to back.
    const double interval = std::max(updateCheckInterval(), minimumCheckInterval);
    return last->addMSecs(qint64(interval * 1000));
}

void Updater::reschedule() {
    const auto due = nextScheduledCheck();
    if (!due || m_checking) {
        m_schedule.stop();
        return;
    }
    const qint64 wait =
        std::clamp<qint64>(QDateTime::currentDateTimeUtc().msecsTo(*due), 0, std::numeric_limits<int>::max());
    m_schedule.start(int(wait));
}

void Updater::check(bool userInitiated) {
    if (m_checking) {
        // The running check's outcome is shown as if the user had asked for it.
        if (userInitiated) {
            // finish reads this flag when the result arrives, so the user still sees the outcome
            // of a check that started in the background.
            m_checkUserInitiated = true;
            if (m_userDriver) {
                m_userDriver->showCheckInProgress();
            }
        }
        return;
    }
    // feedURL reads the delegate and the settings, so it runs here on main before the work is
    // queued.
    const std::optional<QUrl> url = feedURL();
    m_checking = true;
    m_checkUserInitiated = userInitiated;
    m_schedule.stop();
    emit checkingChanged(true);
    // A missing address finishes at once on main, still recording the check time and rescheduling.
    if (!url) {
        finish(userInitiated, std::nullopt,
               std::make_exception_ptr(
                   UpdateError(UpdateError::Kind::invalidFeed, QStringLiteral("No update feed is set."))));
        return;
    }
    const bool allowLoopbackHTTP = m_defaults.boolValue(Keys::allowLoopbackHTTP);
    logger().info("Checking for updates at %{public}s", url->toDisplayString());
    // The work captures copies and a QPointer, not this, so it can outlive the Updater; any
    // exception, a cancelled fetch included, travels to main as an exception_ptr.
    m_queue->async([self = QPointer<Updater>(this), url = *url, allowLoopbackHTTP, cancelled = m_cancelled,
                    currentVersion = m_bundle.shortVersion] {
        std::optional<UpdateItem> update;
        std::exception_ptr error;
        try {
            const QByteArray feed = fetchFeed(url, allowLoopbackHTTP, cancelled);
            update = newestUpdate(parseUpdateFeed(feed, allowLoopbackHTTP), currentVersion);
        } catch (...) {
            error = std::current_exception();
        }
        runOnMain([self, update, error] {
            if (self) {
                // The flag is read now, not captured at the start, so a user request made during
                // the check counts.
                self->finish(self->m_checkUserInitiated, update, error);
            }
        });
    });
}

void Updater::finish(bool userInitiated, const std::optional<UpdateItem>& update, std::exception_ptr error) {
    m_checking = false;
    // The time is saved on failure too, so a failing feed is retried after an interval and not at
    // once; the write also reaches the lastCheck observer.
    m_defaults.setValue(Keys::lastCheck, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    emit checkingChanged(false);
    if (error) {
        QString description = describe(error);
        QString systemWords;
        try {
            // Rethrown only to tell an UpdateError apart; other exceptions keep describe's text
            // and show nothing to the user.
            std::rethrow_exception(error);
        } catch (const UpdateError& failure) {
            description = failure.description() + u' ' + failure.failureReason();
            systemWords = failure.systemWords();
            if (userInitiated && m_userDriver) {
                m_userDriver->showUpdaterError(failure);
            }
        } catch (...) {
        }
        logger().error("Update check failed: %{public}s%{public}s", description,
                       systemWords.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(systemWords));
        emit checkFailed(description, userInitiated);
    } else if (update) {
        logger().notice("Found version %{public}s", update->version);
        // A found update goes to the driver even for background checks, whereas errors and "no
        // update" are shown only when the user asked.
        if (m_userDriver) {
            m_userDriver->showUpdateFound(*update, m_bundle.shortVersion);
        }
        emit updateFound(*update, userInitiated);
    } else {
        logger().info("No newer version than %{public}s", m_bundle.shortVersion);
        if (userInitiated && m_userDriver) {
            m_userDriver->showUpdateNotFound(m_bundle.shortVersion);
        }
        emit noUpdateFound(userInitiated);
    }
    // Restarts the timer now that m_checking is false; while it was true, reschedule only stopped
    // it.
    reschedule();
}

} // namespace Platform
