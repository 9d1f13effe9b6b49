#pragma once

// The worker's own: a view reaches the document through its ViewContext. One refusal
// per file, whichever of the worker's headers it came by first.
#if defined(TESSERY_VIEW_CODE) && !defined(TESSERY_VIEW_REFUSED)
#define TESSERY_VIEW_REFUSED
#error "a view reaches the document through its ViewContext, never through the worker's rooms"
#endif

#include <future>

namespace Tessery {

// The worker's operations a view starts through DocumentEdits, and the one flag of the
// worker's it sets there; the worker answers each as its operation of the same name says.
class WorkerRequests {
public:
    virtual std::shared_future<void> indexOutputFolder() = 0;
    virtual std::shared_future<void> submitLogs() = 0;

    virtual void setForceOutputGeneration(bool value) = 0;

protected:
    WorkerRequests() = default;
    WorkerRequests(const WorkerRequests&) = default;
    WorkerRequests& operator=(const WorkerRequests&) = default;
    ~WorkerRequests() = default;
};

} // namespace Tessery
