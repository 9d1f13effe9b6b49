#pragma once

#include "platform/log/LogStore.h"

#include <QStringList>
#include <mutex>
#include <vector>

namespace Platform {

// Collects the entries logged while it exists, optionally only one subsystem's.
class LogCapture {
public:
    explicit LogCapture(QString subsystem = {})
        : m_subsystem(std::move(subsystem)) {
        m_token = LogStore::shared().addObserver([this](const LogEntry& entry) {
            if (m_subsystem.isEmpty() || entry.subsystem == m_subsystem) {
                std::lock_guard lock(m_mutex);
                m_entries.push_back(entry);
            }
        });
    }
    ~LogCapture() { LogStore::shared().removeObserver(m_token); }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries() const {
        std::lock_guard lock(m_mutex);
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
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
};

} // namespace Platform
