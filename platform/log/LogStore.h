#pragma once

#include "platform/concurrency/Mutex.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace Platform {

enum class LogLevel { Debug = 0, Info = 1, Notice = 2, Error = 3, Fault = 4 };

QString logLevelName(LogLevel level);

struct LogEntry {
    QDateTime date; // UTC: a local time would cost a time-zone lookup per entry
    LogLevel level = LogLevel::Notice;
    QString subsystem;
    QString category;
    QString process;
    QString message; // private arguments already replaced by "<private>"
};

// The in-process log store: the newest entries of every logger, bounded, safe to
// use from any thread. Observers see each entry as it is added.
class LogStore {
public:
    static constexpr std::size_t defaultCapacity = 50000;

    static LogStore& shared();

    void append(LogEntry entry);
    std::vector<LogEntry> entries() const;
    void clear();

    std::size_t capacity() const;
    void setCapacity(std::size_t capacity);

    using Observer = std::function<void(const LogEntry&)>;
    // Returns a token for removeObserver(); once that returns, the observer is not called again.
    int addObserver(Observer observer);
    void removeObserver(int token);
    // Whether an observer is registered, from any thread without a lock.
    bool hasObservers() const { return m_observerCount.load(std::memory_order_relaxed) > 0; }

private:
    mutable Mutex m_mutex;
    std::deque<LogEntry> m_entries GUARDED_BY(m_mutex);
    std::size_t m_capacity GUARDED_BY(m_mutex) = defaultCapacity;

    // Recursive: an observer may log, or remove itself, while it is called.
    RecursiveMutex m_observerMutex;
    std::map<int, Observer> m_observers GUARDED_BY(m_observerMutex);
    int m_nextToken GUARDED_BY(m_observerMutex) = 1;
    // Changed under m_observerMutex, read by every logging thread without it.
    std::atomic<int> m_observerCount{0};
};

} // namespace Platform
