#pragma once

#include <atomic>
#include <memory>
#include <optional>

namespace Platform {

// How far a piece of work has come, for a sheet to show while it runs: the work sets
// the fraction done from its threads, the sheet reads it on its own. Carried as the stop
// token is: a scope makes it the calling thread's, and runOffMainThread carries it onto
// the work's thread.
class WorkProgress {
public:
    // From 0 to 1; not known until set.
    void set(double fraction);
    std::optional<double> fraction() const;

private:
    // Parts of a million done; -1 while not known.
    std::atomic<int> m_parts{-1};
};

// The progress the calling thread's work reports to; null when nobody shows one.
std::shared_ptr<WorkProgress> currentWorkProgress();

// Makes `progress` the calling thread's current one until destroyed.
class WorkProgressScope {
public:
    explicit WorkProgressScope(std::shared_ptr<WorkProgress> progress);
    ~WorkProgressScope();
    WorkProgressScope(const WorkProgressScope&) = delete;
    WorkProgressScope& operator=(const WorkProgressScope&) = delete;

private:
    std::shared_ptr<WorkProgress> m_previous;
};

} // namespace Platform
