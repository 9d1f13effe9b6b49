/*
 * Builds a FileSystemStream from a platform file-event stream whose callback gets the address of
 * the stream's context field. start() puts delivery on the shared "FSQueue"; stop() ends it for
 * good. eventGroups() and events() each install a callback on the current context that forwards to
 * a fresh channel.
 */
#include "foundation/file_stream/FileSystemStream.h"

#include "foundation/file_stream/FSQueue.h"

namespace Driftwatch {

// Private is a private tag type, so only create() can call this constructor.
FileSystemStream::FileSystemStream(Private, QList<QUrl> urls)
    : m_urls(std::move(urls))
    , m_context(std::make_shared<StreamContext>()) {}

std::shared_ptr<FileSystemStream> FileSystemStream::create(const QList<QUrl>& urls, double latency,
                                                           StreamCreateFlags flags) {
    // The stream is allocated on the heap first, so the address of m_context handed to the
    // platform stays fixed as long as the stream lives.
    auto stream = std::make_shared<FileSystemStream>(Private{}, urls);
    QStringList paths;
    for (const QUrl& url : urls) {
        paths.append(url.toLocalFile());
    }
    Platform::FileEventStreamContext context;
    context.version = 0;
    context.info = &stream->m_context;
    stream->m_eventStream = Platform::FileEventStream::create(
        &FileSystemStreamCallback, &context, paths, Platform::fileEventIdSinceNow, latency, flags.rawValue());
    // If the platform cannot make the stream, no half-built object escapes.
    if (!stream->m_eventStream) {
        return nullptr;
    }
    return stream;
}

std::shared_ptr<FileSystemStream> FileSystemStream::create(std::initializer_list<QString> paths,
                                                           double latency, StreamCreateFlags flags) {
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    return create(urls, latency, flags);
}

// The qualified call skips virtual dispatch. A derived override must not run here, because the
// derived part is already destroyed.
FileSystemStream::~FileSystemStream() {
    if (m_isRunning) {
        FileSystemStream::stop();
    }
}

void FileSystemStream::start() {
    // m_wasStopped makes stop() final: a restart is refused.
    if (m_isRunning || m_wasStopped) {
        return;
    }
    m_isRunning = true;
    // The queue is set before start(), so the first delivery already has somewhere to run.
    m_eventStream->setDispatchQueue(&FSQueue());
    m_eventStream->start();
}

void FileSystemStream::stop() {
    if (!m_isRunning) {
        return;
    }
    m_isRunning = false;
    m_wasStopped = true;
    // The queue is detached before invalidation, so no further deliveries get scheduled.
    m_eventStream->setDispatchQueue(nullptr);
    m_eventStream->invalidate();
}

std::shared_ptr<FileSystemStream::EventGroupSequence> FileSystemStream::eventGroups() {
    auto sequence = std::make_shared<EventGroupSequence>();
    // The sequence belongs to its consumer; once dropped, groups are not kept for it.
    context()->setGroupCallback([weak = std::weak_ptr(sequence)](const EventGroup& group) {
        if (const auto sequence = weak.lock()) {
            sequence->send(group);
        }
    });
    return sequence;
}

std::shared_ptr<FileSystemStream::EventSequence> FileSystemStream::events() {
    auto sequence = std::make_shared<EventSequence>();
    // This replaces only the event callback; the group callback is untouched.
    context()->setEventCallback([weak = std::weak_ptr(sequence)](const FSEvent& event) {
        if (const auto sequence = weak.lock()) {
            sequence->send(event);
        }
    });
    return sequence;
}

} // namespace Driftwatch
