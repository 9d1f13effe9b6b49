#include "platform/defaults/SettingsFileWriter.h"

#include "platform/concurrency/MutexLocker.h"
#include "platform/log/Logger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLockFile>
#include <algorithm>
#include <chrono>

namespace Platform {

namespace {

using namespace std::chrono_literals;

// How long a write waits for another program's lock on the file.
constexpr auto lockWait = 1s;
// How long the application's end waits for the writes left, all told.
constexpr auto endingWait = 2s;

const Logger& logger() {
    static const Logger instance(QStringLiteral("Tessery"), QStringLiteral("UserDefaults"));
    return instance;
}

// The writers alive, for the application object's end. Made by the first writer, so
// that it is still there when a static writer goes.
struct LiveWriters {
    Mutex mutex;
    std::vector<SettingsFileWriter*> writers GUARDED_BY(mutex);
};

LiveWriters& liveWriters() {
    static LiveWriters live;
    return live;
}

// Who holds the lock file, for the log.
QString holderOf(const QLockFile& lock) {
    qint64 process = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&process, &host, &program)) {
        return QStringLiteral("unknown");
    }
    return QStringLiteral("process %1, %2")
        .arg(process)
        .arg(program.isEmpty() ? QStringLiteral("?") : program);
}

} // namespace

SettingsFileWriter::SettingsFileWriter(std::unique_ptr<QSettings> settings)
    : m_fileName(settings->fileName())
    , m_settings(std::move(settings)) {
    // A changed QSettings posts itself an event that writes the file on the thread it
    // belongs to; belonging to none, it is written by this writer only.
    m_settings->moveToThread(nullptr);
    // Made before the thread can log, so that it is still there when a static writer goes.
    logger();
    LiveWriters& live = liveWriters();
    MutexLocker lock(live.mutex);
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    MutexLocker threadLock(m_threadMutex);
    m_thread.emplace(QStringLiteral("settings file"));
    live.writers.push_back(this);
    // Once for every application object: its end empties the list of routines.
    qRemovePostRoutine(&SettingsFileWriter::writeOnCallersThreads);
    qAddPostRoutine(&SettingsFileWriter::writeOnCallersThreads);
}

SettingsFileWriter::~SettingsFileWriter() {
    {
        LiveWriters& live = liveWriters();
        MutexLocker lock(live.mutex);
        std::erase(live.writers, this);
    }
    stopThread();
}

void SettingsFileWriter::writeOnCallersThreads() {
    LiveWriters& live = liveWriters();
    MutexLocker lock(live.mutex);
    for (SettingsFileWriter* writer : live.writers) {
        writer->stopThread();
    }
    live.writers.clear();
}

void SettingsFileWriter::stopThread() {
    MutexLocker lock(m_threadMutex);
    if (!m_thread) {
        return;
    }
    {
        MutexLocker writing(m_writeMutex);
        m_endBy = QDeadlineTimer(endingWait);
        // What the lock kept out before is tried once more, however it went then.
        m_lockHeld = false;
    }
    // Runs what is queued, then joins.
    m_thread.reset();
    if (hasUnwritten()) {
        write();
    }
}

void SettingsFileWriter::setValue(const QString& key, const QVariant& value) {
    change({key, value});
}

void SettingsFileWriter::remove(const QString& key) {
    change({key, std::nullopt});
}

void SettingsFileWriter::setReport(Report report) {
    MutexLocker lock(m_reportMutex);
    m_report = std::move(report);
}

void SettingsFileWriter::flush() {
    MutexLocker lock(m_threadMutex);
    // What the lock kept out is tried again; what the file refused waits for the next change.
    const auto again = [this] {
        if (hasPending()) {
            write();
        }
    };
    if (m_thread) {
        m_thread->sync(again);
    } else {
        again();
    }
}

void SettingsFileWriter::change(Change change) {
    MutexLocker lock(m_threadMutex);
    {
        MutexLocker pending(m_pendingMutex);
        m_pending.push_back(std::move(change));
    }
    if (!m_thread) {
        write();
        return;
    }
    ++m_unqueued;
    m_thread->async([this] {
        if (--m_unqueued == 0) {
            write();
        }
    });
}

bool SettingsFileWriter::hasUnwritten() {
    MutexLocker writing(m_writeMutex);
    MutexLocker pending(m_pendingMutex);
    return !m_applied.empty() || !m_pending.empty();
}

bool SettingsFileWriter::hasPending() {
    MutexLocker pending(m_pendingMutex);
    return !m_pending.empty();
}

QStringList SettingsFileWriter::unwrittenKeys() {
    QStringList keys;
    for (const Change& change : m_applied) {
        keys << change.key;
    }
    MutexLocker pending(m_pendingMutex);
    for (const Change& change : m_pending) {
        keys << change.key;
    }
    keys.removeDuplicates();
    return keys;
}

void SettingsFileWriter::write() {
    MutexLocker writing(m_writeMutex);
    // QSettings takes this lock file itself and waits for it without end. Taken and let go
    // here first, so that it is free when QSettings takes it, or the write waits for
    // another time.
    QLockFile lock(m_fileName + QStringLiteral(".lock"));
    std::chrono::milliseconds wait = m_lockHeld ? 0ms : std::chrono::milliseconds(lockWait);
    if (m_endBy) {
        wait = std::min(wait, std::chrono::milliseconds(std::max<qint64>(m_endBy->remainingTime(), 0)));
    }
    if (lock.tryLock(wait)) {
        lock.unlock();
    } else if (lock.error() == QLockFile::LockFailedError) {
        const QStringList keys = unwrittenKeys();
        if (m_endBy) {
            logger().error("Ending without writing the settings file %{public}s: another program holds its "
                           "lock (%{public}s). Not written: %{public}s",
                           m_fileName, holderOf(lock), keys.join(QStringLiteral(", ")));
        } else if (!m_lockHeld) {
            logger().error("Not writing the settings file %{public}s yet: another program holds its lock "
                           "(%{public}s). Written with the next change: %{public}s",
                           m_fileName, holderOf(lock), keys.join(QStringLiteral(", ")));
        }
        m_lockHeld = true;
        return;
    }
    // Otherwise the lock file cannot be made: QSettings fails at once, and why is found below.
    m_lockHeld = false;
    std::vector<Change> changes;
    if (m_settings->status() != QSettings::NoError) {
        // It would report the last failure after any write: made anew, on the file as it is
        // now, with the changes the file has not taken yet.
        const QSettings::Format format = m_settings->format();
        m_settings = std::make_unique<QSettings>(m_fileName, format);
        m_settings->moveToThread(nullptr);
        changes = m_applied;
    }
    {
        MutexLocker pending(m_pendingMutex);
        changes.insert(changes.end(), m_pending.begin(), m_pending.end());
        for (Change& change : m_pending) {
            m_applied.push_back(std::move(change));
        }
        m_pending.clear();
    }
    for (const Change& change : changes) {
        if (change.value) {
            m_settings->setValue(change.key, *change.value);
        } else {
            m_settings->remove(change.key);
        }
    }
    m_settings->sync();
    // The event the change posted would only write the file again.
    QCoreApplication::removePostedEvents(m_settings.get(), QEvent::UpdateRequest);
    std::optional<SettingsFileFailure> failure;
    if (m_settings->status() == QSettings::NoError) {
        m_applied.clear();
    } else if (m_settings->status() == QSettings::AccessError) {
        failure = SettingsFileFailure::find(m_fileName);
        logger().error("Failed to write the settings file %{public}s: %{public}s", m_fileName,
                       failure->logText());
    } else {
        failure = SettingsFileFailure(m_fileName, 0, false);
        logger().error("Failed to write the settings file %{public}s: format error", m_fileName);
    }
    MutexLocker reporting(m_reportMutex);
    if (m_report) {
        m_report(failure);
    }
}

} // namespace Platform
