#pragma once

#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/ThreadRole.h"
#include "platform/core/Error.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>

namespace Keelstone {

// What a progress sheet shows: a total of -1 means indeterminate.
struct ProgressValue {
    std::int64_t totalUnitCount = -1;
    std::int64_t completedUnitCount = 0;
    QString description;
    QString additionalDescription;

    bool isIndeterminate() const { return totalUnitCount < 0; }
    friend bool operator==(const ProgressValue&, const ProgressValue&) = default;
};

// Thrown by a progress change once the work it reports on has been asked to stop: a
// loop that reports each item stops at its next item, and a transaction around it
// rolls back.
class OperationCancelled : public Platform::Error {
public:
    OperationCancelled();
};

// The progress of one long operation. The operation changes it on its own thread;
// observers are called on the main thread by queued calls, at most one call queued
// at a time (a burst of changes arrives as its latest value), so a fast loop never
// floods the event loop. Always held by shared_ptr: queued calls keep only a weak one.
class Progress : public std::enable_shared_from_this<Progress> {
public:
    using Observer = std::function<void(const ProgressValue&)>;

    // Takes the calling thread's current stop token (Platform::currentStopToken): once
    // that is stopped, every change throws OperationCancelled.
    static std::shared_ptr<Progress> make();

    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void setDescription(const QString& description);
    void setAdditionalDescription(const QString& additionalDescription);
    void setTotalUnitCount(std::int64_t total);
    void setCompletedUnitCount(std::int64_t completed);
    void incrementCompletedUnitCount(std::int64_t by = 1);

    // The latest value, from any thread.
    ProgressValue value() const;

    // The observer is called with each delivered value until removed.
    int addObserver(Observer observer) REQUIRES(Platform::mainThread);
    void removeObserver(int id) REQUIRES(Platform::mainThread);

private:
    Progress() = default;
    template <typename F>
    void change(F&& apply) EXCLUDES(m_mutex);
    void deliver() REQUIRES(Platform::mainThread) EXCLUDES(m_mutex);

    mutable Platform::Mutex m_mutex;
    ProgressValue m_value GUARDED_BY(m_mutex);
    // Raised by the changing thread when it posts a delivery, lowered by the delivery on
    // main: one delivery queued at a time.
    std::atomic<bool> m_deliveryQueued{false};
    std::stop_token m_stop;
    std::map<int, Observer> m_observers GUARDED_BY(Platform::mainThread);
    int m_nextObserverID GUARDED_BY(Platform::mainThread) = 1;
};

} // namespace Keelstone
