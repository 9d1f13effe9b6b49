#pragma once

#include "platform/concurrency/SerialQueue.h"

#include <QSettings>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

namespace Platform {

// Writes a settings file on a thread of its own. Writing one takes its lock file and
// flushes both to disk, which on a busy disk holds the writer for a tenth of a second
// and more: the thread that changes a setting does not wait for that. Changes are made
// in the order given; a run of them queued meanwhile is written once, after the last.
// Any thread.
class SettingsFileWriter {
public:
    // Takes `settings` over on the thread that made it; from then on only the writer's
    // thread uses it.
    explicit SettingsFileWriter(std::unique_ptr<QSettings> settings);
    // Writes what is still queued.
    ~SettingsFileWriter() = default;

    SettingsFileWriter(const SettingsFileWriter&) = delete;
    SettingsFileWriter& operator=(const SettingsFileWriter&) = delete;

    const QString& fileName() const { return m_fileName; }

    void setValue(const QString& key, const QVariant& value);
    // `key` and the keys beneath it.
    void remove(const QString& key);
    // Returns once every change given before is in the file (or its failure logged).
    void flush();

private:
    void change(std::function<void(QSettings&)> apply);
    void write();

    const QString m_fileName;
    std::unique_ptr<QSettings> m_settings;
    // Changes queued and not yet applied.
    std::atomic<int> m_unapplied{0};
    // Last: destroyed first, it runs what is queued while the settings are still there.
    SerialQueue m_queue;
};

} // namespace Platform
