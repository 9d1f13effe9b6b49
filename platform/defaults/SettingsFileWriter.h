#pragma once

#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/SerialQueue.h"

#include <QSettings>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace Platform {

// Writes a settings file on a thread of its own. Writing one takes its lock file and
// flushes both to disk, which on a busy disk holds the writer for a tenth of a second
// and more: the thread that changes a setting does not wait for that. Changes are made
// in the order given; a run of them queued meanwhile is written once, after the last.
//
// The thread lives only while the application object does: as it ends, every writer
// writes what is queued and from then on writes on the thread that changes a setting,
// so that nothing is written while the process's own statics are going. A writer made
// with no application object writes on the caller's thread from the start. Any thread.
class SettingsFileWriter {
public:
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
    // Returns once every change given before is in the file (or its failure logged).
    void flush();

    // Every live writer writes what is queued, then writes on the caller's thread. Called
    // as the application object ends.
    static void writeOnCallersThreads();

private:
    void change(std::function<void(QSettings&)> apply);
    void write();
    void stopThread();

    const QString m_fileName;
    const std::unique_ptr<QSettings> m_settings;
    // Changes queued and not yet applied.
    std::atomic<int> m_unapplied{0};
    // Held while a change is queued or, with no thread, made; and while the thread ends,
    // so that no change is made here while the thread still writes.
    Mutex m_threadMutex;
    std::optional<SerialQueue> m_thread GUARDED_BY(m_threadMutex);
};

} // namespace Platform
