/*
 * Gives the live-watcher tests an in-memory document built with the real schema over a temporary
 * capture folder, a hand-driven event stream and a recorder of what the watcher reports.
 * HandStream passes each delivered group to the watcher on the calling thread, and only while it
 * has started and has not stopped or ended. WatcherReports keeps every listener callback under one
 * mutex and wakes waiters through a condition variable, so tests wait on reported state instead of
 * sleeping. startWatcher ties these to a StorageCoordinator, and the factory fills the caller's
 * stream pointer once the coordinator makes its stream.
 */
#include "app/live/tests/LiveTestDocument.h"

#include "platform/concurrency/MutexLocker.h"
#include "platform/sql/Database.h"
#include "platform/testing/TestFiles.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

namespace LiveTesting {

namespace {

using Driftwatch::StreamEventFlag;
using Platform::Sql::Database;

// Long enough for any machine; a test that needs it has failed.
constexpr std::chrono::seconds patience{60};

} // namespace

// m_root is declared before m_capturePath, so the temporary folder exists before its path is taken
// here.
LiveTestDocument::LiveTestDocument(const QStringList& shots, const QString& folderName)
    : m_capturePath(m_root.filePath(folderName))
    , m_queue(std::make_unique<Platform::Sql::DatabaseQueue>(QStringLiteral(":memory:"),
                                                             Keelstone::SessionRepository::configuration())) {
    // EXPECT records a failure but lets construction go on, so later checks still run.
    EXPECT_TRUE(m_root.isValid());
    EXPECT_TRUE(QDir().mkpath(m_capturePath));
    // The schema has to exist before the shots are inserted below.
    Keelstone::SessionRepository(*m_queue).prepare();
    m_queue->write([&](Database& db) {
        for (const QString& shot : shots) {
            // Each shot starts with status 0; a repeated name is inserted as given.
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 0)"), {shot});
        }
        Keelstone::MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true,
                                           false, db);
    });
}

void LiveTestDocument::write(const QString& relative, const QByteArray& contents) const {
    Testing::writeFile(path(relative), contents);
}

void LiveTestDocument::writeXMP(const QString& relative, int rating) const {
    write(relative, QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                   "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                   "<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                                   "<xmp:Rating>%1</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>")
                        .arg(rating)
                        .toUtf8());
}

void LiveTestDocument::writeSettings(const QString& relative, int rating) const {
    write(relative,
          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IMG K=\"IMG\"><VAR K=\"Variant\">"
                         "<AL K=\"Adjustments\"><E K=\"Basic_Rating\" V=\"%1\"/></AL></VAR></IMG>\n")
              .arg(rating)
              .toUtf8());
}

std::optional<Keelstone::CaptureFile> LiveTestDocument::file(const QString& relative) {
    return m_queue->read([&](Database& db) {
        // Matches the stored path exactly, so `relative` must use the same form the watcher
        // writes; no row gives nullopt.
        return Keelstone::CaptureFile::all().filter(QStringLiteral("path = ?"), {relative}).fetchOne(db);
    });
}

std::int64_t LiveTestDocument::count(const QString& sql) {
    // A query that yields no value returns -1, which a test can tell apart from a real count of 0.
    return m_queue->read([&](Database& db) { return db.fetchValue<std::int64_t>(sql).value_or(-1); });
}

std::optional<std::int64_t> LiveTestDocument::shotID(const QString& name) {
    return m_queue->read([&](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT id FROM shotlist WHERE name = ?"), {name});
    });
}

Driftwatch::FSEvent event(const QString& path, StreamEventFlag flags) {
    // Events may be made on any of a test's threads.
    static std::atomic<std::uint64_t> nextID{1};
    // The atomic counter gives each event a distinct, increasing id, starting at 1, even when
    // events are made on several threads.
    return {QUrl::fromLocalFile(path), flags, nextID++};
}

Tessery::LiveEventStream::Factory HandStream::into(std::shared_ptr<HandStream>& made) {
    // `made` is captured by reference, so the caller's pointer must outlive the factory; each call
    // replaces the stream it holds.
    return [&made](const QUrl& folder) {
        made = std::make_shared<HandStream>(folder);
        return made;
    };
}

bool HandStream::deliver(const std::vector<Driftwatch::FSEvent>& events) {
    GroupHandler handler;
    {
        const Platform::MutexLocker lock(m_mutex);
        // A stream that has not started, or has stopped or ended, drops the group and reports
        // false.
        if (!m_started || m_stopped || m_ended) {
            return false;
        }
        // The handler is copied under the lock and called outside it, so it may call back into the
        // stream without deadlocking.
        handler = m_handler;
    }
    if (handler) {
        handler(Driftwatch::EventGroup{events});
    }
    return true;
}

void HandStream::unmount() {
    // As the service reports it: the folder itself, flagged rootChanged and unmount.
    deliver({event(m_folder.toLocalFile(), StreamEventFlag::rootChanged | StreamEventFlag::unmount)});
    const Platform::MutexLocker lock(m_mutex);
    m_ended = true;
}

void HandStream::setGroupHandler(GroupHandler handler) {
    const Platform::MutexLocker lock(m_mutex);
    m_handler = std::move(handler);
}

void HandStream::start() {
    const Platform::MutexLocker lock(m_mutex);
    // Once stopped, start leaves the stream not started, so it cannot run again.
    m_started = !m_stopped;
}

void HandStream::stop() {
    const Platform::MutexLocker lock(m_mutex);
    // A stop before any start records nothing, so a later start still runs the stream.
    m_stopped = m_started;
}

bool HandStream::isRunning() const {
    const Platform::MutexLocker lock(m_mutex);
    return m_started && !m_stopped && !m_ended;
}

class WatcherReports::Listener final : public Tessery::StorageCoordinator::Listener {
public:
    explicit Listener(WatcherReports& reports)
        : m_reports(reports) {}
    void pendingChanged(const Tessery::StorageCoordinator&, int pending, bool catchingUp) override {
        m_reports.tellCount(pending, catchingUp);
    }
    void presenceChanged(const Tessery::StorageCoordinator&, bool present) override {
        m_reports.tellPresence(present);
    }
    void skipped(const Tessery::StorageCoordinator&, const QString& message, const QString&) override {
        m_reports.tellSkipped(message);
    }

private:
    WatcherReports& m_reports;
};

std::shared_ptr<Tessery::StorageCoordinator::Listener> WatcherReports::listener() {
    return std::make_shared<Listener>(*this);
}

void WatcherReports::tellCount(int pending, bool catchingUp) {
    const Platform::MutexLocker lock(m_mutex);
    // Every pending count is kept in order, but only the latest catching-up state is kept.
    m_told.counts.push_back(pending);
    m_told.catchingUp = catchingUp;
    m_changed.notifyAll();
}

void WatcherReports::tellPresence(bool present) {
    const Platform::MutexLocker lock(m_mutex);
    m_told.presence.push_back(present);
    m_changed.notifyAll();
}

void WatcherReports::tellSkipped(const QString& message) {
    const Platform::MutexLocker lock(m_mutex);
    m_told.skipped << message;
    m_changed.notifyAll();
}

bool WatcherReports::waitUntilTold(const std::function<bool(const Told&)>& enough) {
    // The deadline is set before the lock is taken, so time spent waiting for the lock counts
    // against the patience.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const Platform::MutexLocker lock(m_mutex);
    // The predicate is checked again after each wake, which covers wakes that bring no new report.
    while (!enough(m_told)) {
        // On timeout this returns false without checking the predicate a last time.
        if (!m_changed.waitUntil(m_mutex, deadline)) {
            return false;
        }
    }
    return true;
}

bool WatcherReports::waitUntilIdle() {
    // Before any report this is false; idle means the last count is 0 with no catch-up running,
    // for example counts {2, 1, 0} with catchingUp false.
    return waitUntilTold(
        [](const Told& told) { return !told.counts.empty() && told.counts.back() == 0 && !told.catchingUp; });
}

bool WatcherReports::waitForCount(int count) {
    return waitUntilTold(
        [count](const Told& told) { return !told.counts.empty() && told.counts.back() == count; });
}

bool WatcherReports::waitForPresence(bool present) {
    return waitUntilTold([present](const Told& told) {
        // Any report in the history counts, not only the last: reports {false, true} satisfy a
        // wait for false as well as for true.
        return std::find(told.presence.begin(), told.presence.end(), present) != told.presence.end();
    });
}

std::vector<int> WatcherReports::counts() const {
    const Platform::MutexLocker lock(m_mutex);
    return m_told.counts;
}

QStringList WatcherReports::skipped() const {
    const Platform::MutexLocker lock(m_mutex);
    return m_told.skipped;
}

std::shared_ptr<Tessery::StorageCoordinator> startWatcher(LiveTestDocument& document,
                                                          std::shared_ptr<HandStream>& stream,
                                                          WatcherReports& reports, bool shotlistUpdates) {
    Tessery::StorageCoordinator::Options options;
    options.shotlistUpdates = shotlistUpdates;
    // The factory writes the stream the coordinator makes into `stream`, which lets the test
    // deliver groups to it.
    options.makeStream = HandStream::into(stream);
    options.listener = reports.listener();
    auto watcher =
        Tessery::StorageCoordinator::create(document.captureURL(), document.queue(), std::move(options));
    // If create returns null, monitoring is not started and null is returned to the test.
    if (watcher) {
        watcher->startMonitoring();
    }
    return watcher;
}

} // namespace LiveTesting
