#pragma once

#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/SerialQueue.h"
#include "platform/defaults/SettingsFileFailure.h"

#include <QDeadlineTimer>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

// Writes a settings file on a thread of its own. Writing one takes its lock file and
// flushes both to disk, which on a busy disk holds the writer for a tenth of a second
// and more: the thread that changes a setting does not wait for that. Changes are made
// in the order given; a run of them queued meanwhile is written once, after the last.
//
// Another program may hold the lock file as long as it likes, and QSettings would wait
// for it without end: a write waits a second for it, then leaves its changes for the
// next write, and says so in the log. A file that cannot be written keeps its changes
// for the next write too, and each failure is reported with its cause.
//
// The thread lives only while the application object does: as it ends, every writer
// writes what is queued, within a couple of seconds whoever holds the lock, logs what
// it could not write, and from then on writes on the thread that changes a setting, so
// that nothing is written while the process's own statics are going. A writer made
// with no application object writes on the caller's thread from the start. Any thread.
class SettingsFileWriter {
public:
    // Told of every write that reached the file (nullopt) or failed (why), on the thread
    // that wrote; not of one that waited in vain for the lock.
    using Report = std::function<void(const std::optional<SettingsFileFailure>& failure)>;

    // Takes `settings` over on the thread that made it; from then on only the writer
    // uses it.
    explicit SettingsFileWriter(std::unique_ptr<QSettings> settings);
    // Writes what is still queued.
    ~SettingsFileWriter();

    SettingsFileWriter(const SettingsFileWriter&) = delete;
    SettingsFileWriter& operator=(const SettingsFileWriter&) = delete;

    const QString& fileName() const { return m_fileName; }

    void setValue(const QString& key, const QVariant& value);
    // `key` and the keys beneath it.
    void remove(const QString& key);
    // Returns once every change given before is in the file, or its failure logged; a
    // change the lock kept out is tried again.
    void flush();
    // Set (or cleared) before the writer is used from another thread, or under its own lock.
    void setReport(Report report);

    // Every live writer writes what is queued, then writes on the caller's thread. Called
    // as the application object ends.
    static void writeOnCallersThreads();

private:
    // A change given and not yet applied to the settings: a value, or none to remove.
    struct Change {
        QString key;
        std::optional<QVariant> value;
    };

    void change(Change change);
    void write() EXCLUDES(m_writeMutex);
    bool hasUnwritten() EXCLUDES(m_pendingMutex, m_writeMutex);
    bool hasPending() EXCLUDES(m_pendingMutex);
    QStringList unwrittenKeys() REQUIRES(m_writeMutex) EXCLUDES(m_pendingMutex);
    void stopThread();

    const QString m_fileName;
    // Changes queued and not yet handed to a write.
    std::atomic<int> m_unqueued{0};

    Mutex m_pendingMutex ACQUIRED_AFTER(m_writeMutex);
    std::vector<Change> m_pending GUARDED_BY(m_pendingMutex);

    // Held by the one write at a time.
    Mutex m_writeMutex;
    // Made anew after a failed write: QSettings keeps the first error it met for good.
    std::unique_ptr<QSettings> m_settings GUARDED_BY(m_writeMutex);
    // Changes applied to the settings and not yet in the file, made again on new settings.
    std::vector<Change> m_applied GUARDED_BY(m_writeMutex);
    // Whether the last write found the lock held: the next ones do not wait for it again.
    bool m_lockHeld GUARDED_BY(m_writeMutex) = false;
    // Set as the application ends: every write from then on waits for the lock until then.
    std::optional<QDeadlineTimer> m_endBy GUARDED_BY(m_writeMutex);

    Mutex m_reportMutex;
    Report m_report GUARDED_BY(m_reportMutex);

    // Held while a change is queued or, with no thread, made; and while the thread ends,
    // so that no change is made here while the thread still writes.
    Mutex m_threadMutex ACQUIRED_BEFORE(m_writeMutex);
    std::optional<SerialQueue> m_thread GUARDED_BY(m_threadMutex);
};

} // namespace Platform
