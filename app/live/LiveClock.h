#pragma once

#include <QDateTime>
#include <atomic>
#include <chrono>

namespace Tessery {

// The time the live writer's waits, limits and moments are measured by: the steady clock
// with the wall clock, or a test's own (ManualLiveClock), which moves only when told, so
// that a batch's budget, a retry's wait or a look for the folder is tested without
// waiting for it.
class LiveClock {
public:
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~LiveClock() = default;
    virtual time_point now() const = 0;
    // The wall clock's time, moving as now() does.
    virtual QDateTime currentDateTime() const = 0;

    // The steady clock and the wall clock, for every watcher but a test's.
    static const LiveClock& steady();
};

// A clock that moves only when told: by advance(), or by a step each time now() is read
// (a batch reads it once after each item it writes). Its wall clock starts at the moment
// it was made. Moved by a test, also while a loop and a batch read it.
class ManualLiveClock final : public LiveClock {
public:
    ManualLiveClock()
        : m_start(QDateTime::currentDateTime()) {}

    time_point now() const override { return time_point(std::chrono::nanoseconds(m_now.fetch_add(m_step))); }
    QDateTime currentDateTime() const override {
        const auto moved = std::chrono::nanoseconds(m_now.load()) - std::chrono::hours(1);
        return m_start.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(moved).count());
    }
    void advance(std::chrono::nanoseconds by) { m_now += by.count(); }
    void stepEachRead(std::chrono::nanoseconds step) { m_step = step.count(); }

private:
    QDateTime m_start;
    // Starts an hour on, so that no moment is the epoch a schedule takes for none.
    mutable std::atomic<std::chrono::nanoseconds::rep> m_now{
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::hours(1)).count()};
    std::atomic<std::chrono::nanoseconds::rep> m_step{0};
};

} // namespace Tessery
