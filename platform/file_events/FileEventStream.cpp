/*
 * Watches folder trees through inotify and reports changes through a callback on a serial queue,
 * in the manner of a file-system events stream. create checks its arguments, opens an inotify
 * descriptor and an eventfd, and watches each root through an InotifyTree before building the
 * stream. setDispatchQueue must come before start, which launches a Reader thread. That thread
 * polls both descriptors, translates records into a batch under the tree's lock, and after the
 * latency posts the batch as a Delivery to the queue. The stream and every queued delivery share
 * one Scheduling through a shared_ptr, so a delivery that runs after invalidate or destruction
 * finds the invalidated flag and does nothing. invalidate waits for a running callback unless it
 * is called from that callback's own queue.
 */
#include "platform/file_events/FileEventStream.h"

#include "platform/concurrency/ConditionVariable.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/concurrency/SerialQueue.h"
#include "platform/file_events/FileDescriptor.h"
#include "platform/file_events/FileEventIds.h"
#include "platform/file_events/InotifyTree.h"
#include "platform/log/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;

// A function-local static is built on first use and shared by every stream.
const Logger& logger() {
    static const Logger instance(QStringLiteral("Platform"), QStringLiteral("FileEvents"));
    return instance;
}

// Logs why no stream can be made, keeping the folder's path private, and gives the
// caller the whole text.
std::unique_ptr<FileEventStream> refuse(const QString& path, const QString& reason, QString* failureReason) {
    logger().error("Cannot create a file event stream for %s: %{public}s", path, reason);
    // An empty path, as the argument checks pass it, gives a reason without a folder. For example,
    // the path /a with "it is not a folder" gives "Cannot watch “/a”: it is not a folder."
    if (failureReason) {
        *failureReason = path.isEmpty() ? QStringLiteral("Cannot watch: %1.").arg(reason)
                                        : QStringLiteral("Cannot watch “%1”: %2.").arg(path, reason);
    }
    return nullptr;
}

// Seconds to wait at most before a delivery: none for a negative or unusable value,
// and no more than a day.
double boundedLatency(double latency) {
    // For example, -1 gives 0, NaN or infinity gives 0, 100000 gives 86400, and 0.5 stays 0.5.
    return std::isfinite(latency) ? std::clamp(latency, 0.0, 86400.0) : 0.0;
}

} // namespace

// What a delivery and the stream share: the queue, and whether a delivery runs.
struct FileEventStream::Scheduling {
    // The queue a delivery was posted to is compared with the current one when it runs.
    // deliveringOn is non-null only while a callback runs, which is what invalidate waits on.
    Mutex mutex;
    ConditionVariable deliveryEnded;
    SerialQueue* queue GUARDED_BY(mutex) = nullptr;
    SerialQueue* deliveringOn GUARDED_BY(mutex) = nullptr;
    bool invalidated GUARDED_BY(mutex) = false;
    FileEventCallback callback GUARDED_BY(mutex) = nullptr;
    void* info GUARDED_BY(mutex) = nullptr;
    const FileEventStream* stream GUARDED_BY(mutex) = nullptr;
};

// One batch as three parallel vectors of the same length, held by the queued block until it runs.
struct FileEventStream::Delivery {
    FileEventPaths paths;
    std::vector<FileEventFlags> flags;
    std::vector<FileEventId> ids;
};

// Reads the kernel's records on a thread of its own, keeps the watches up to date at
// once (so that a new folder is watched before much can happen in it) and posts the
// translated events to the dispatch queue.
class FileEventStream::Reader {
public:
    Reader(FileDescriptor inotify, FileDescriptor wake, InotifyTree tree, double latency,
           FileEventFlags flags, std::shared_ptr<Scheduling> scheduling)
        : m_inotify(std::move(inotify))
        , m_wake(std::move(wake))
        , m_tree(std::move(tree))
        , m_latency(std::chrono::duration_cast<Clock::duration>(
              std::chrono::duration<double>(boundedLatency(latency))))
        , m_flags(flags)
        , m_scheduling(std::move(scheduling)) {}

    ~Reader() { stop(); }

    // Started on one thread and stopped on another (a delivery may destroy its stream):
    // the thread object is handed over under a lock.
    void start() EXCLUDES(m_threadMutex) {
        MutexLocker lock(m_threadMutex);
        // A second start does nothing. After stop, m_stopped stays true, so the thread is never
        // started again.
        if (!m_thread.joinable() && !m_stopped) {
            m_thread = std::thread([this] { run(); });
        }
    }

    void stop() EXCLUDES(m_threadMutex, m_treeMutex) {
        // The thread is moved out under the lock but joined after releasing it, so start cannot
        // block behind a join.
        std::thread thread;
        {
            MutexLocker lock(m_threadMutex);
            m_stopped = true;
            thread = std::move(m_thread);
        }
        if (thread.joinable()) {
            const std::uint64_t one = 1;
            // Adding to the eventfd makes it readable, which ends the reader's poll.
            [[maybe_unused]] const auto written = ::write(m_wake.get(), &one, sizeof one);
            thread.join();
        }
        MutexLocker lock(m_treeMutex);
        // The descriptor is closed only after the thread has joined, so the reader never polls or
        // reads it once closed.
        m_inotify.reset();
    }

    std::size_t watchCount() const {
        // The reader thread changes the tree while translating, so even a read of the count takes
        // the tree's lock.
        MutexLocker lock(m_treeMutex);
        return m_tree.watchCount();
    }

    bool rootsLost() const {
        MutexLocker lock(m_treeMutex);
        return m_tree.rootsLost();
    }

private:
    void run() EXCLUDES(m_treeMutex);
    void post(std::vector<PendingFileEvent>& events);

    FileDescriptor m_inotify;
    FileDescriptor m_wake;
    mutable Mutex m_treeMutex;
    InotifyTree m_tree GUARDED_BY(m_treeMutex);
    Clock::duration m_latency;
    FileEventFlags m_flags;
    std::shared_ptr<Scheduling> m_scheduling;
    Mutex m_threadMutex;
    std::thread m_thread GUARDED_BY(m_threadMutex);
    bool m_stopped GUARDED_BY(m_threadMutex) = false;
};

void FileEventStream::Reader::run() {
    pthread_setname_np(pthread_self(), "FileEvents");
    constexpr std::size_t bufferSize = 256 * 1024;
    // 256 KiB allocated as inotify_event records, so the buffer has that type's alignment for the
    // records read into it.
    const auto buffer = std::make_unique<inotify_event[]>(bufferSize / sizeof(inotify_event));
    std::vector<PendingFileEvent> batch;
    Clock::time_point deadline;
    // Starting one latency in the past lets noDefer treat the first change as coming after a quiet
    // period.
    Clock::time_point lastDelivery = Clock::now() - m_latency;
    for (;;) {
        // With nothing batched, poll waits without a timeout. Once a batch waits, the timeout is
        // the time left to its deadline in milliseconds, rounded up and never below zero; 2.3 ms
        // left gives 3.
        int timeout = -1;
        if (!batch.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = int(std::max<std::int64_t>(0, left.count()));
        }
        pollfd fds[2] = {{m_inotify.get(), POLLIN, 0}, {m_wake.get(), POLLIN, 0}};
        // An interrupted poll just goes round again. Any other error ends the thread, and no
        // further deliveries are made.
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) {
            logger().error("Cannot wait for file events: %{public}s",
                           QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        // Checked before the inotify descriptor, so a stop wins over records still queued.
        if (fds[1].revents != 0) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            // The descriptor is non-blocking, so a read with nothing left returns -1 and is
            // skipped.
            const ssize_t length = ::read(m_inotify.get(), buffer.get(), bufferSize);
            if (length > 0) {
                const bool wasEmpty = batch.empty();
                MutexLocker lock(m_treeMutex);
                m_tree.translate(reinterpret_cast<const char*>(buffer.get()), std::size_t(length), batch);
                int queued = 0;
                // FIONREAD reporting zero bytes still queued is when the tree is told the queue
                // has drained.
                if (::ioctl(m_inotify.get(), FIONREAD, &queued) == 0 && queued == 0) {
                    m_tree.queueDrained();
                }
                // The deadline is set only when the batch goes from empty to non-empty. With a
                // latency of 1 s, a change at t = 0 and another at t = 0.5 are delivered together
                // at t = 1.
                if (wasEmpty && !batch.empty()) {
                    const auto now = Clock::now();
                    // After a quiet period, noDefer delivers the first change at once.
                    const bool quiet =
                        (m_flags & FileEventCreateFlag::noDefer) && now - lastDelivery >= m_latency;
                    deadline = quiet ? now : now + m_latency;
                }
            }
        }
        // A latency of zero delivers every read's batch at once.
        if (!batch.empty() && (m_latency <= Clock::duration::zero() || Clock::now() >= deadline)) {
            post(batch);
            batch.clear();
            lastDelivery = Clock::now();
        }
    }
}

void FileEventStream::Reader::post(std::vector<PendingFileEvent>& events) {
    auto delivery = std::make_shared<Delivery>();
    delivery->flags.reserve(events.size());
    delivery->ids.reserve(events.size());
    // useCFTypes decides the form of the paths: QStrings decoded with the file-name encoding, or
    // raw bytes otherwise.
    if (m_flags & FileEventCreateFlag::useCFTypes) {
        QStringList paths;
        paths.reserve(qsizetype(events.size()));
        for (const PendingFileEvent& event : events) {
            paths.append(QFile::decodeName(QByteArray::fromStdString(event.path)));
        }
        delivery->paths = std::move(paths);
    } else {
        std::vector<QByteArray> paths;
        paths.reserve(events.size());
        for (const PendingFileEvent& event : events) {
            paths.push_back(QByteArray::fromStdString(event.path));
        }
        delivery->paths = std::move(paths);
    }
    for (const PendingFileEvent& event : events) {
        delivery->flags.push_back(event.flags);
        delivery->ids.push_back(event.id);
    }

    MutexLocker lock(m_scheduling->mutex);
    SerialQueue* const queue = m_scheduling->queue;
    // With no queue set, or after invalidate, the batch is dropped rather than kept for later.
    if (!queue || m_scheduling->invalidated) {
        return;
    }
    // The block holds the Scheduling, not the stream, so it stays valid after the stream is
    // destroyed.
    queue->async([scheduling = m_scheduling, queue, delivery] {
        FileEventCallback callback = nullptr;
        void* info = nullptr;
        const FileEventStream* stream = nullptr;
        {
            MutexLocker lock(scheduling->mutex);
            // Also drops the batch if setDispatchQueue has moved the stream to another queue since
            // it was posted.
            if (scheduling->invalidated || scheduling->queue != queue) {
                return; // taken off this queue since
            }
            // The callback, its info and the stream are copied under the lock, and the callback
            // then runs without it. This lets the callback call invalidate or destroy its own
            // stream.
            scheduling->deliveringOn = queue;
            callback = scheduling->callback;
            info = scheduling->info;
            stream = scheduling->stream;
        }
        // Clearing deliveringOn in a destructor wakes any waiting invalidate even if the callback
        // throws.
        struct EndOfDelivery {
            Scheduling& scheduling;
            ~EndOfDelivery() {
                {
                    MutexLocker lock(scheduling.mutex);
                    scheduling.deliveringOn = nullptr;
                }
                scheduling.deliveryEnded.notifyAll();
            }
        } end{*scheduling};
        // The event count passed is the number of ids, which matches the number of paths and
        // flags.
        callback(stream, info, delivery->ids.size(), delivery->paths, delivery->flags.data(),
                 delivery->ids.data());
    });
}

// Private: create is the only way to make a stream, since only it builds the reader.
FileEventStream::FileEventStream(QStringList paths, double latency, FileEventFlags flags)
    : m_paths(std::move(paths))
    , m_latency(latency)
    , m_flags(flags)
    , m_scheduling(std::make_shared<Scheduling>()) {}

std::unique_ptr<FileEventStream> FileEventStream::create(FileEventCallback callback,
                                                         const FileEventStreamContext* context,
                                                         const QStringList& paths, FileEventId sinceWhen,
                                                         double latency, FileEventFlags flags,
                                                         QString* failureReason) {
    if (!callback) {
        return refuse({}, QStringLiteral("no callback was given"), failureReason);
    }
    // No history is kept, so only fileEventIdSinceNow is accepted as the starting point.
    if (sinceWhen != fileEventIdSinceNow) {
        return refuse({},
                      QStringLiteral("only changes from now on can be reported, no event history is kept"),
                      failureReason);
    }
    if (paths.isEmpty()) {
        return refuse({}, QStringLiteral("no folder to watch was given"), failureReason);
    }
    QStringList roots;
    for (const QString& path : paths) {
        // Roots are made absolute and cleaned; from /home/u, "docs/../a" becomes /home/u/a. The
        // stream keeps these roots, not the paths it was given.
        const QString root = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        struct stat info {};
        // An empty entry is refused as a missing folder, like a path that stat cannot find.
        if (path.isEmpty() || ::stat(QFile::encodeName(root).constData(), &info) != 0) {
            return refuse(path, QStringLiteral("the folder does not exist"), failureReason);
        }
        if (!S_ISDIR(info.st_mode)) {
            return refuse(path, QStringLiteral("it is not a folder"), failureReason);
        }
        roots.append(root);
    }

    // Non-blocking so a read after poll never blocks the reader, and close-on-exec so child
    // processes do not inherit it.
    FileDescriptor inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotify.isValid()) {
        const int error = errno;
        return refuse(paths.join(QStringLiteral(", ")),
                      error == EMFILE ? QStringLiteral("the inotify instance limit of this user is reached "
                                                       "(raise fs.inotify.max_user_instances)")
                                      : QString::fromLocal8Bit(std::strerror(error)),
                      failureReason);
    }
    FileDescriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.isValid()) {
        return refuse(paths.join(QStringLiteral(", ")), QString::fromLocal8Bit(std::strerror(errno)),
                      failureReason);
    }
    InotifyTree tree(inotify.get(), flags);
    for (const QString& root : roots) {
        // The first root that cannot be watched refuses the whole stream. The descriptors and the
        // tree made so far close with their owners on return.
        if (const auto failure = tree.watchRoot(QFile::encodeName(root).toStdString())) {
            return refuse(failure->path, failure->reason, failureReason);
        }
    }

    std::unique_ptr<FileEventStream> stream(new FileEventStream(roots, latency, flags));
    if (context) {
        stream->m_context = *context;
        if (stream->m_context.retain) {
            // retain runs once here; the destructor's release balances it.
            stream->m_context.retain(stream->m_context.info);
        }
    }
    {
        Scheduling& scheduling = *stream->m_scheduling;
        MutexLocker lock(scheduling.mutex);
        scheduling.callback = callback;
        scheduling.info = stream->m_context.info;
        scheduling.stream = stream.get();
    }
    // The reader is built but not started, so no thread runs until start.
    stream->m_reader = std::make_unique<Reader>(std::move(inotify), std::move(wake), std::move(tree), latency,
                                                flags, stream->m_scheduling);
    return stream;
}

FileEventStream::~FileEventStream() {
    // Invalidating first means no callback can still be using info when release runs.
    invalidate();
    if (m_context.release) {
        m_context.release(m_context.info);
    }
}

void FileEventStream::setDispatchQueue(SerialQueue* queue) {
    MutexLocker lock(m_scheduling->mutex);
    // Once invalidated, a stream cannot be given a queue again.
    if (!m_scheduling->invalidated) {
        m_scheduling->queue = queue;
    }
}

bool FileEventStream::start() {
    {
        MutexLocker lock(m_scheduling->mutex);
        // Refuses to start without a queue, since deliveries would have nowhere to go.
        if (m_scheduling->invalidated || !m_scheduling->queue) {
            return false;
        }
    }
    m_reader->start();
    return true;
}

void FileEventStream::invalidate() {
    {
        MutexLocker lock(m_scheduling->mutex);
        // A second call, including the one from the destructor after an explicit invalidate,
        // returns here.
        if (m_scheduling->invalidated) {
            return;
        }
        m_scheduling->invalidated = true;
        m_scheduling->queue = nullptr;
    }
    // Runs outside the scheduling lock, because the reader thread may be waiting for that lock in
    // post and could otherwise never be joined.
    m_reader->stop();
    MutexLocker lock(m_scheduling->mutex);
    // A delivery calling in from its own queue cannot be waited for: it is the caller.
    while (m_scheduling->deliveringOn && !m_scheduling->deliveringOn->isCurrent()) {
        m_scheduling->deliveryEnded.wait(m_scheduling->mutex);
    }
}

std::size_t FileEventStream::watchCount() const {
    return m_reader->watchCount();
}

bool FileEventStream::hasEnded() const {
    // The stream counts as ended once its tree reports that the roots are lost.
    return m_reader->rootsLost();
}

FileEventId FileEventStream::currentEventId() {
    // The counter is shared across the process, so this is the same for every stream.
    return currentFileEventId();
}

} // namespace Platform
