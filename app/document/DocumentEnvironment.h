#pragma once

#include "app/live/LiveClock.h"
#include "app/live/LiveEventStream.h"
#include "app/live/StorageCoordinator.h"

#include <QString>
#include <memory>

namespace Tessery {

// What a document measures time by, watches its capture folder through and keeps its
// database on: the real clock, the file-event service and SQLite's own file system by
// default. A test hands its own down (a clock that moves when told, a stream it drives,
// a disk that fails) from the document through its worker to the worker's database
// queues and capture-folder watchers. A value: copied into the worker as it is made.
struct DocumentEnvironment {
    // Every wait, limit and moment of the worker and its watchers; outlives the worker.
    const LiveClock* clock = &LiveClock::steady();
    // Makes each watcher's stream of its capture folder; the service's when empty.
    LiveEventStream::Factory makeStream;
    // The SQLite file system (VFS) the document's connections go through, by its
    // registered name; SQLite's default when empty.
    QString vfs;
    // Hears what every watcher of the document tells, after the worker has; none when
    // empty.
    std::shared_ptr<StorageCoordinator::Listener> listener;

    // What a watcher's options name as its listener: `first`, then this environment's
    // listener, each hearing everything; `first` alone without one.
    std::shared_ptr<StorageCoordinator::Listener>
    listenerBeside(std::shared_ptr<StorageCoordinator::Listener> first) const;
};

} // namespace Tessery
