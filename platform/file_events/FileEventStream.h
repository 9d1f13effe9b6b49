#pragma once

#include "platform/file_events/FileEventFlags.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <variant>
#include <vector>

namespace Platform {

class SerialQueue;
class FileEventStream;

// The paths of one delivery: texts when the stream was made with
// FileEventCreateFlag::useCFTypes, else the file system's own bytes.
using FileEventPaths = std::variant<QStringList, std::vector<QByteArray>>;

// The client's context record. `retain` is called on `info` when the stream is made
// and `release` when it is destroyed; both may be left unset.
struct FileEventStreamContext {
    int version = 0;
    void* info = nullptr;
    const void* (*retain)(const void* info) = nullptr;
    void (*release)(const void* info) = nullptr;
    QString (*copyDescription)(const void* info) = nullptr;
};

// Called on the dispatch queue once per delivery, one delivery at a time, with
// `count` paths, flags and identifiers.
using FileEventCallback = void (*)(const FileEventStream* stream, void* info, std::size_t count,
                                   const FileEventPaths& paths, const FileEventFlags* flags,
                                   const FileEventId* ids);

// A stream of file-system events over inotify, standing in for the platform's
// file-system events service. Every folder under each watched path is watched; a
// folder that appears is watched and scanned at once. Each changed path is reported
// with the service's flag values and an increasing 64-bit identifier. When the watch of
// a path itself goes, that path is reported once flagged rootChanged. Deliveries run
// on the queue given to setDispatchQueue() once start() has been called, and
// invalidate() ends them for good: after it returns no delivery runs or starts.
class FileEventStream {
public:
    // Makes a stream over `paths` (folders) reporting changes made from now on.
    // Returns nullptr when no stream can be made (a path that is not an existing
    // folder, an identifier other than fileEventIdSinceNow, the inotify watch limit);
    // the reason is logged and stored in `failureReason` when given.
    static std::unique_ptr<FileEventStream>
    create(FileEventCallback callback, const FileEventStreamContext* context, const QStringList& paths,
           FileEventId sinceWhen, double latency, FileEventFlags flags, QString* failureReason = nullptr);
    // Invalidates a stream that is still valid and gives back its resources.
    ~FileEventStream();

    FileEventStream(const FileEventStream&) = delete;
    FileEventStream& operator=(const FileEventStream&) = delete;

    // With a queue, later deliveries run on it; with nullptr the stream is taken off
    // its queue and deliveries not yet run are dropped. The queue must outlive the
    // stream's scheduling on it.
    void setDispatchQueue(SerialQueue* queue);

    // Begins reading the kernel's events. Returns false when the stream has no queue
    // or was invalidated. Starting twice starts once.
    bool start();

    // Unschedules the stream for good. Waits for a delivery in progress to end,
    // unless called from that delivery's own queue.
    void invalidate();

    const QStringList& paths() const { return m_paths; }
    FileEventFlags flags() const { return m_flags; }
    double latency() const { return m_latency; }
    // How many folders are watched now.
    std::size_t watchCount() const;
    // Whether the stream has ended by itself: the watch of every path went (the folder
    // was removed or moved away, or its file system unmounted), reported with
    // FileEventFlag::rootChanged. Nothing more is delivered; a new stream is needed.
    bool hasEnded() const;

    // The most recent identifier handed out in this process.
    static FileEventId currentEventId();

private:
    struct Delivery;
    class Reader;
    struct Scheduling;

    FileEventStream(QStringList paths, double latency, FileEventFlags flags);

    QStringList m_paths;
    double m_latency;
    FileEventFlags m_flags;
    FileEventStreamContext m_context;
    std::shared_ptr<Scheduling> m_scheduling;
    std::unique_ptr<Reader> m_reader;
};

} // namespace Platform
