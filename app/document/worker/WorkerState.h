#pragma once

#include "app/document/worker/WorkerSide.h"

#include <QUrl>
#include <optional>

namespace Tessery {

// What the worker's rooms read and write of the worker's own state as they work. Any
// thread.
class WorkerState {
public:
    // Whether the capture folder's watcher updates the shotlist as files arrive.
    virtual bool enableLiveFolders() const = 0;
    // The user's document file as the window last reported it (never the working copy).
    virtual std::optional<QUrl> databaseURL() const = 0;
    // Whether the capture files' metadata has been read since they were last counted;
    // written by the operation that reads or counts them.
    virtual bool metadataScanned() const = 0;
    virtual void setMetadataScanned(bool value) = 0;
    // Whether the next index of the output folder makes every output anew; lowered once
    // an index has posted its metrics.
    virtual bool forceOutputGeneration() const = 0;
    virtual void setForceOutputGeneration(bool value) = 0;

protected:
    WorkerState() = default;
    WorkerState(const WorkerState&) = default;
    WorkerState& operator=(const WorkerState&) = default;
    ~WorkerState() = default;
};

} // namespace Tessery
