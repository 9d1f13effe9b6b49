#pragma once

#include "foundation/file_stream/EventGroup.h"
#include "foundation/file_stream/FSEvent.h"
#include "foundation/file_stream/FileSystemStreamCallback.h"
#include "foundation/file_stream/StreamContext.h"
#include "foundation/file_stream/StreamCreateFlags.h"
#include "platform/concurrency/AsyncChannel.h"
#include "platform/file_events/FileEventStream.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <initializer_list>
#include <memory>

namespace Driftwatch {

// Watches a list of folders (and everything below them) and hands each delivery of
// the file-event service on as an EventGroup, on "FSQueue". Read eventGroups() or
// events() before start(): deliveries that find no callback reach nobody.
class FileSystemStream {
    struct Private {};

public:
    using EventGroupSequence = Platform::AsyncChannel<EventGroup>;
    using EventSequence = Platform::AsyncChannel<FSEvent>;

    // A stream over `urls` reporting changes made from now on, not running; nullptr
    // when the service cannot make one (the caller reports it).
    static std::shared_ptr<FileSystemStream> create(const QList<QUrl>& urls, double latency,
                                                    StreamCreateFlags flags);
    // The same with file-system paths, one per folder.
    static std::shared_ptr<FileSystemStream> create(std::initializer_list<QString> paths, double latency,
                                                    StreamCreateFlags flags);

    FileSystemStream(Private, QList<QUrl> urls);
    // Stops a running stream; waits for a delivery in progress unless called on "FSQueue".
    virtual ~FileSystemStream();

    FileSystemStream(const FileSystemStream&) = delete;
    FileSystemStream& operator=(const FileSystemStream&) = delete;

    const QList<QUrl>& urls() const { return m_urls; }
    const Platform::FileEventStream& eventStream() const { return *m_eventStream; }

    // The callbacks that the next delivery uses.
    std::shared_ptr<StreamContext> context() const { return m_context.load(); }
    void setContext(std::shared_ptr<StreamContext> context) { m_context.store(std::move(context)); }

    // Started, not stopped, and still watching: a stream whose folders went (see
    // hasEnded()) runs no more.
    bool isRunning() const { return m_isRunning && !hasEnded(); }
    // Whether the watch of its folders went with them (removed, moved away or
    // unmounted; reported flagged rootChanged): nothing more will come, whatever comes
    // back at their paths.
    bool hasEnded() const { return m_eventStream->hasEnded(); }

    // Schedules the stream on "FSQueue" and starts it. Does nothing while running, and
    // on a stream that was stopped: a new watch needs a new stream.
    virtual void start();
    // Ends delivery for good; waits for a delivery in progress unless called on
    // "FSQueue". Does nothing on a stream that is not running.
    virtual void stop();

    // A new unbounded sequence fed by every later delivery; the sequence an earlier
    // call returned receives nothing more. Never finished by the stream.
    virtual std::shared_ptr<EventGroupSequence> eventGroups();
    // The same, one element per event.
    virtual std::shared_ptr<EventSequence> events();

private:
    QList<QUrl> m_urls;
    // Declared before the platform stream, whose deliveries read it, so it outlives them.
    StreamContextField m_context;
    std::unique_ptr<Platform::FileEventStream> m_eventStream;
    bool m_isRunning = false;
    bool m_wasStopped = false;
};

} // namespace Driftwatch
