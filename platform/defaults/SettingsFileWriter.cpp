#include "platform/defaults/SettingsFileWriter.h"

#include "platform/concurrency/MutexLocker.h"
#include "platform/log/Logger.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <vector>

namespace Platform {

namespace {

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
    // Runs what is queued, then joins.
    m_thread.reset();
}

void SettingsFileWriter::setValue(const QString& key, const QVariant& value) {
    change([key, value](QSettings& settings) { settings.setValue(key, value); });
}

void SettingsFileWriter::remove(const QString& key) {
    change([key](QSettings& settings) { settings.remove(key); });
}

void SettingsFileWriter::flush() {
    MutexLocker lock(m_threadMutex);
    if (m_thread) {
        m_thread->sync([] {});
    }
}

void SettingsFileWriter::change(std::function<void(QSettings&)> apply) {
    MutexLocker lock(m_threadMutex);
    if (!m_thread) {
        apply(*m_settings);
        write();
        return;
    }
    ++m_unapplied;
    m_thread->async([this, apply = std::move(apply)] {
        apply(*m_settings);
        if (--m_unapplied == 0) {
            write();
        }
    });
}

void SettingsFileWriter::write() {
    m_settings->sync();
    // The event the change posted would only write the file again.
    QCoreApplication::removePostedEvents(m_settings.get(), QEvent::UpdateRequest);
    if (m_settings->status() != QSettings::NoError) {
        logger().error("Failed to write the settings file %{public}s: %{public}s", m_fileName,
                       m_settings->status() == QSettings::AccessError ? "access denied" : "format error");
    }
}

} // namespace Platform
