/*
 * Implements the shared store: append hands each entry to the observers, then keeps it in a deque
 * trimmed from its oldest end down to the capacity.
 */
#include "platform/log/LogStore.h"

#include "platform/concurrency/MutexLocker.h"

namespace Platform {

QString logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return QStringLiteral("Debug");
    case LogLevel::Info:
        return QStringLiteral("Info");
    case LogLevel::Notice:
        return QStringLiteral("Notice");
    case LogLevel::Error:
        return QStringLiteral("Error");
    case LogLevel::Fault:
        return QStringLiteral("Fault");
    }
    return QString();
}

LogStore& LogStore::shared() {
    static LogStore store;
    return store;
}

// Observers run under the recursive observer mutex before m_mutex is taken, so an observer can log
// again or call entries() without deadlocking. They see each entry before it is stored.
void LogStore::append(LogEntry entry) {
    {
        MutexLocker lock(m_observerMutex);
        for (const auto& [token, observer] : m_observers) {
            observer(entry);
        }
    }
    MutexLocker lock(m_mutex);
    m_entries.push_back(std::move(entry));
    // The oldest entries are dropped first; with capacity 0 nothing is kept, though the observers
    // have still seen the entry.
    while (m_entries.size() > m_capacity) {
        m_entries.pop_front();
    }
}

std::vector<LogEntry> LogStore::entries() const {
    MutexLocker lock(m_mutex);
    return {m_entries.begin(), m_entries.end()};
}

void LogStore::clear() {
    MutexLocker lock(m_mutex);
    m_entries.clear();
}

std::size_t LogStore::capacity() const {
    MutexLocker lock(m_mutex);
    return m_capacity;
}

void LogStore::setCapacity(std::size_t capacity) {
    MutexLocker lock(m_mutex);
    m_capacity = capacity;
    while (m_entries.size() > m_capacity) {
        m_entries.pop_front();
    }
}

int LogStore::addObserver(Observer observer) {
    MutexLocker lock(m_observerMutex);
    // Tokens count up from 1 and are not handed out again, so removing a token that was already
    // removed erases nothing.
    const int token = m_nextToken++;
    m_observers.emplace(token, std::move(observer));
    m_observerCount.store(static_cast<int>(m_observers.size()), std::memory_order_relaxed);
    return token;
}

void LogStore::removeObserver(int token) {
    MutexLocker lock(m_observerMutex);
    m_observers.erase(token);
    m_observerCount.store(static_cast<int>(m_observers.size()), std::memory_order_relaxed);
}

} // namespace Platform
