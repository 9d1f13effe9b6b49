#pragma once

#include "foundation/file_stream/FileSystemStream.h"

#include <QUrl>
#include <functional>
#include <memory>

namespace Tessery {

// Where a watcher's event groups come from: the file-event service's stream of its
// capture folder, or one a test drives by hand. A watcher that replaces another over
// the same folder takes its stream over.
class LiveEventStream {
public:
    using GroupHandler = std::function<void(const Driftwatch::EventGroup& group)>;
    // Makes the stream of a capture folder, not started; nullptr when none can be made.
    using Factory = std::function<std::shared_ptr<LiveEventStream>(const QUrl& folder)>;

    // The service's stream of `folder` and every folder below it (see
    // Driftwatch::FileSystemStream); nullptr when the service cannot make one.
    static std::shared_ptr<LiveEventStream> watching(const QUrl& folder);
    // A stream that watches nothing and delivers nothing: the watcher of a folder that is
    // away only looks for it.
    static std::shared_ptr<LiveEventStream> none();

    LiveEventStream() = default;
    virtual ~LiveEventStream() = default;
    LiveEventStream(const LiveEventStream&) = delete;
    LiveEventStream& operator=(const LiveEventStream&) = delete;

    // Later groups go to `handler`; a delivery under way with the handler before ends
    // before this returns. Set before start(), or by the watcher taking the stream over.
    virtual void setGroupHandler(GroupHandler handler) = 0;
    virtual void start() = 0;
    // Ends delivery for good; waits for a delivery under way unless called on its thread.
    virtual void stop() = 0;
    // Started, not stopped, and still watching: a stream whose folder went (its watch
    // ended, reported flagged rootChanged) runs no more.
    virtual bool isRunning() const = 0;
};

} // namespace Tessery
