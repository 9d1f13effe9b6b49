#pragma once

#include "app/live/LiveEventStream.h"
#include "app/live/StorageCoordinator.h"
#include "foundation/file_stream/FSEvent.h"
#include "platform/concurrency/ConditionVariable.h"
#include "platform/concurrency/Mutex.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/CaptureFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace LiveTesting {

// A document in memory, made by the real schema and migrations, over a real capture
// folder in a temporary folder: shots named `shots`, the default capture pattern
// ("<shot>/<shot>_0001.IIQ") and one output pattern "{Filename}.jpg".
class LiveTestDocument {
public:
    // `folderName` names the capture folder (the temporary folder holds it).
    explicit LiveTestDocument(const QStringList& shots = {},
                              const QString& folderName = QStringLiteral("Capture"));

    Platform::Sql::DatabaseQueue& queue() { return *m_queue; }
    // The capture folder, without a trailing "/".
    const QString& capturePath() const { return m_capturePath; }
    QUrl captureURL() const { return QUrl::fromLocalFile(m_capturePath); }
    QString path(const QString& relative) const { return m_capturePath + QLatin1Char('/') + relative; }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    // Writes a file, making its folders.
    void write(const QString& relative, const QByteArray& contents = QByteArrayLiteral("raw")) const;
    // An XMP sidecar with a star rating.
    void writeXMP(const QString& relative, int rating) const;
    // A capture application's settings file with a star rating.
    void writeSettings(const QString& relative, int rating) const;

    std::optional<Keelstone::CaptureFile> file(const QString& relative);
    std::int64_t count(const QString& sql);
    std::optional<std::int64_t> shotID(const QString& name);

private:
    QTemporaryDir m_root;
    QString m_capturePath;
    std::unique_ptr<Platform::Sql::DatabaseQueue> m_queue;
};

// An event of the item at `path` (full path) with `flags`.
Driftwatch::FSEvent event(const QString& path, Driftwatch::StreamEventFlag flags);

// A stream a test drives by hand: a group it delivers goes to the watcher on the
// calling thread, as the service's thread hands one on.
class HandStream final : public Tessery::LiveEventStream {
public:
    explicit HandStream(QUrl folder)
        : m_folder(std::move(folder)) {}

    // A factory that makes one stream and keeps it in `made`, for the test to drive.
    static Factory into(std::shared_ptr<HandStream>& made);

    // Hands the group to the watcher; false (nobody hears it) unless the stream runs.
    bool deliver(const std::vector<Driftwatch::FSEvent>& events) EXCLUDES(m_mutex);
    // The watch ends as when the folder's disk goes: the folder is reported lost, and
    // the stream runs no more.
    void unmount() EXCLUDES(m_mutex);

    void setGroupHandler(GroupHandler handler) override EXCLUDES(m_mutex);
    void start() override EXCLUDES(m_mutex);
    void stop() override EXCLUDES(m_mutex);
    bool isRunning() const override EXCLUDES(m_mutex);

private:
    QUrl m_folder;
    mutable Platform::Mutex m_mutex;
    GroupHandler m_handler GUARDED_BY(m_mutex);
    bool m_started GUARDED_BY(m_mutex) = false;
    bool m_stopped GUARDED_BY(m_mutex) = false;
    bool m_ended GUARDED_BY(m_mutex) = false;
};

// What a watcher reports as it goes (its pending count, whether its folder went or came
// back, and what its comparisons left out), for a test to wait on what the watcher tells rather than on a
// clock.
class WatcherReports {
public:
    // A listener that tells these reports, for a watcher's options.
    std::shared_ptr<Tessery::StorageCoordinator::Listener> listener();

    // Waits until the last report tells no file pending and no catch-up running. A
    // generous limit only keeps a broken test from hanging; nothing is timed.
    bool waitUntilIdle() EXCLUDES(m_mutex);
    // Waits until the last report tells `count` files pending, a catch-up running or not.
    bool waitForCount(int count) EXCLUDES(m_mutex);
    // Waits until the watcher told whether its folder is there (see
    // StorageCoordinator::setPresenceHandler()).
    bool waitForPresence(bool present) EXCLUDES(m_mutex);

    // Every pending count reported, in order.
    std::vector<int> counts() const EXCLUDES(m_mutex);
    // What the user was told a comparison left out or could not read, in order.
    QStringList skipped() const EXCLUDES(m_mutex);

private:
    // What the watcher told so far.
    struct Told {
        std::vector<int> counts;
        bool catchingUp = false;
        std::vector<bool> presence;
        QStringList skipped;
    };
    class Listener;
    // Waits until `enough` holds of what was told.
    bool waitUntilTold(const std::function<bool(const Told&)>& enough) EXCLUDES(m_mutex);
    void tellCount(int pending, bool catchingUp) EXCLUDES(m_mutex);
    void tellPresence(bool present) EXCLUDES(m_mutex);
    void tellSkipped(const QString& message) EXCLUDES(m_mutex);

    mutable Platform::Mutex m_mutex;
    Platform::ConditionVariable m_changed;
    Told m_told GUARDED_BY(m_mutex);
};

// A watcher over the document's capture folder taking its groups from a hand stream
// (kept in `stream`), with `reports` listening, started.
std::shared_ptr<Tessery::StorageCoordinator> startWatcher(LiveTestDocument& document,
                                                          std::shared_ptr<HandStream>& stream,
                                                          WatcherReports& reports,
                                                          bool shotlistUpdates = true);

} // namespace LiveTesting
