/*
 * Registers an observer with the shared LogStore for as long as the capture lives and copies each
 * matching entry into its own list. entries() and messages() read that list under the mutex; an
 * empty subsystem matches every entry.
 */
#pragma once

#include "platform/concurrency/MutexLocker.h"
#include "platform/log/LogStore.h"

#include <QStringList>
#include <vector>

namespace Platform {

// Collects the entries logged while it exists, optionally only one subsystem's.
class LogCapture {
public:
    explicit LogCapture(QString subsystem = {})
        : m_subsystem(std::move(subsystem)) {
        // The lambda captures this, so copying is deleted, and the destructor's removeObserver
        // keeps the lambda from being called after the capture is gone.
        m_token = LogStore::shared().addObserver([this](const LogEntry& entry) {
            if (m_subsystem.isEmpty() || entry.subsystem == m_subsystem) {
                MutexLocker lock(m_mutex);
                m_entries.push_back(entry);
            }
        });
    }
    ~LogCapture() { LogStore::shared().removeObserver(m_token); }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries() const {
        MutexLocker lock(m_mutex);
        return m_entries;
    }

    QStringList messages() const {
        QStringList result;
        for (const LogEntry& entry : entries()) {
            result << entry.message;
        }
        return result;
    }

private:
    QString m_subsystem;
    int m_token = 0;
    mutable Mutex m_mutex;
    std::vector<LogEntry> m_entries GUARDED_BY(m_mutex);
};

} // namespace Platform
