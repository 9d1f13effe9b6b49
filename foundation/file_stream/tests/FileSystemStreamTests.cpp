/*
 * Runs FileSystemStream against a real temporary folder. Each test creates a stream, attaches a
 * consumer (a group sequence, an event sequence or context callbacks), starts the stream, changes
 * files and waits up to `patience` for the matching events. readUntil reads groups until it finds
 * one event with a given URL and flags, so a test can wait for a specific change without assuming
 * how changes are batched. Consumers are attached before start because deliveries that find no
 * sequence are lost.
 */
#include "foundation/file_stream/FSQueue.h"
#include "foundation/file_stream/FileSystemStream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace Driftwatch;
using namespace std::chrono_literals;

// Generous: the wait ends as soon as the event is there.
constexpr auto patience = 20s;

// Each test gets its own QTemporaryDir, which removes the folder and its contents when the fixture
// is destroyed.
class FileSystemStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // cleanPath gives one canonical form of the folder, so URLs built by url() compare equal
        // to the ones the stream reports.
        root = QDir::cleanPath(m_folder.path());
    }

    QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    // WriteOnly creates or truncates the file. The QFile closes it when it leaves scope. An ASSERT
    // failure here returns only from this helper, not from the calling test.
    static void writeFile(const QString& path, const QByteArray& contents = "raw") {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    std::shared_ptr<FileSystemStream> makeStream() {
        // StreamCreateFlags::standard is 0x11, the value the flags test below pins.
        return FileSystemStream::create(QList<QUrl>{QUrl::fromLocalFile(root)}, 0,
                                        StreamCreateFlags::standard);
    }

    // Reads groups until one holds an event for `target` with all of `flags`.
    static std::vector<EventGroup> readUntil(FileSystemStream::EventGroupSequence& groups, const QUrl& target,
                                             StreamEventFlag flags) {
        std::vector<EventGroup> read;
        // The loop ends when next yields no group within patience. It then falls through to the
        // failure below.
        while (auto group = groups.next(patience)) {
            read.push_back(*group);
            for (const FSEvent& event : group->events) {
                // contains needs every bit of `flags`, so passing itemCreated|itemIsFile rejects
                // an event that has only one of them.
                if (event.url == target && event.event.contains(flags)) {
                    return read;
                }
            }
        }
        // ADD_FAILURE marks the test failed but lets it go on with whatever groups were read.
        ADD_FAILURE() << "no event for " << target.toLocalFile().toStdString();
        return read;
    }

    // Keeps delivery order across groups, which the id check relies on.
    static std::vector<FSEvent> flatten(const std::vector<EventGroup>& groups) {
        std::vector<FSEvent> events;
        for (const EventGroup& group : groups) {
            events.insert(events.end(), group.events.begin(), group.events.end());
        }
        return events;
    }

    QTemporaryDir m_folder;
    QString root;
};

TEST_F(FileSystemStreamTest, CreationFailsForWhatIsNotAFolder) {
    writeFile(path("file.raw"));
    // Creation returns null for a missing path, a regular file and a non-local URL. If any entry
    // in the list is bad, the whole list fails, even when root itself is valid.
    EXPECT_EQ(FileSystemStream::create({path("missing")}, 0, StreamCreateFlags::standard), nullptr);
    EXPECT_EQ(FileSystemStream::create({path("file.raw")}, 0, StreamCreateFlags::standard), nullptr);
    EXPECT_EQ(FileSystemStream::create({root, path("missing")}, 0, StreamCreateFlags::standard), nullptr);
    EXPECT_EQ(FileSystemStream::create(QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))}, 0,
                                       StreamCreateFlags::standard),
              nullptr);
}

TEST_F(FileSystemStreamTest, PathTextsWatchEachFolder) {
    ASSERT_TRUE(QDir().mkpath(path("first")));
    ASSERT_TRUE(QDir().mkpath(path("second folder")));
    auto stream =
        FileSystemStream::create({path("first"), path("second folder")}, 0, StreamCreateFlags::standard);
    ASSERT_NE(stream, nullptr);
    // Plain path texts come back from urls() as local-file URLs, in the order they were given.
    EXPECT_EQ(stream->urls(), (QList<QUrl>{url("first"), url("second folder")}));
    // 0x11 is StreamCreateFlags::standard, the flags the stream was created with.
    EXPECT_EQ(stream->eventStream().flags(), 0x11u);
    EXPECT_EQ(stream->eventStream().paths(), (QStringList{path("first"), path("second folder")}));
    EXPECT_FALSE(stream->isRunning());

    // The sequence is taken before start; deliveries that arrive before any sequence exists are
    // dropped.
    auto groups = stream->eventGroups();
    stream->start();
    writeFile(path("first/a.raw"));
    readUntil(*groups, url("first/a.raw"), StreamEventFlag::itemCreated);
    writeFile(path("second folder/b.raw"));
    readUntil(*groups, url("second folder/b.raw"), StreamEventFlag::itemCreated);
}

TEST_F(FileSystemStreamTest, DeliversTheChangesOfFilesAndNewFoldersInOrder) {
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    auto groups = stream->eventGroups();
    stream->start();
    EXPECT_TRUE(stream->isRunning());

    // Each step waits for its own event before the next change is made, so the steps cannot merge
    // into one group.
    ASSERT_TRUE(QDir().mkpath(path("Shot 1/Selects")));
    writeFile(path("Shot 1/Selects/IMG_0001.CR3"));
    std::vector<EventGroup> read = readUntil(*groups, url("Shot 1/Selects/IMG_0001.CR3"),
                                             StreamEventFlag::itemCreated | StreamEventFlag::itemIsFile);
    writeFile(path("Shot 1/IMG_0002.CR3"));
    // Writing this file both creates and modifies it. Waiting for the modification makes sure both
    // events have been read.
    auto more = readUntil(*groups, url("Shot 1/IMG_0002.CR3"), StreamEventFlag::itemModified);
    read.insert(read.end(), more.begin(), more.end());
    ASSERT_TRUE(QFile::rename(path("Shot 1/IMG_0002.CR3"), path("Shot 1/IMG_0003.CR3")));
    more = readUntil(*groups, url("Shot 1/IMG_0003.CR3"), StreamEventFlag::itemRenamed);
    read.insert(read.end(), more.begin(), more.end());
    ASSERT_TRUE(QFile::remove(path("Shot 1/IMG_0003.CR3")));
    more = readUntil(*groups, url("Shot 1/IMG_0003.CR3"), StreamEventFlag::itemRemoved);
    read.insert(read.end(), more.begin(), more.end());

    using F = StreamEventFlag;
    std::vector<std::pair<QUrl, StreamEventFlag>> seen;
    for (const FSEvent& event : flatten(read)) {
        // A file made before its folder was watched may come without its modification.
        if (!(event.url == url("Shot 1/Selects/IMG_0001.CR3") && event.event.contains(F::itemModified))) {
            seen.emplace_back(event.url, event.event);
        }
    }
    // A rename appears twice: once under the old name and once under the new one, both marked
    // itemRenamed.
    const std::vector<std::pair<QUrl, StreamEventFlag>> expected = {
        {url("Shot 1"), F::itemCreated | F::itemIsDir},
        {url("Shot 1/Selects"), F::itemCreated | F::itemIsDir},
        {url("Shot 1/Selects/IMG_0001.CR3"), F::itemCreated | F::itemIsFile},
        {url("Shot 1/IMG_0002.CR3"), F::itemCreated | F::itemIsFile},
        {url("Shot 1/IMG_0002.CR3"), F::itemModified | F::itemIsFile},
        {url("Shot 1/IMG_0002.CR3"), F::itemRenamed | F::itemIsFile},
        {url("Shot 1/IMG_0003.CR3"), F::itemRenamed | F::itemIsFile},
        {url("Shot 1/IMG_0003.CR3"), F::itemRemoved | F::itemIsFile},
    };
    EXPECT_EQ(seen, expected);
    const std::vector<FSEvent> events = flatten(read);
    // Ids must strictly increase across all events read, including across group boundaries.
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_GT(events[i].id, events[i - 1].id);
    }
}

TEST_F(FileSystemStreamTest, DeliversOnFSQueueWithEventsBeforeTheirGroup) {
    // Declared before the stream, whose deliveries use them until it has stopped.
    std::mutex mutex;
    std::condition_variable changed;
    QStringList log;
    // Starts true and is only ever ANDed, so a single call off FSQueue leaves it false.
    bool onQueue = true;
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    stream->context()->setEventCallback([&](const FSEvent& event) {
        std::lock_guard lock(mutex);
        onQueue = onQueue && FSQueue().isCurrent();
        log << QStringLiteral("event ") + event.url.fileName();
    });
    stream->context()->setGroupCallback([&](const EventGroup& group) {
        // Notified under the lock: once the test has seen the group it may end, and the
        // condition with it.
        std::lock_guard lock(mutex);
        onQueue = onQueue && FSQueue().isCurrent();
        log << QStringLiteral("group %1").arg(group.events.size());
        changed.notify_all();
    });
    stream->start();
    writeFile(path("a.raw"));
    std::unique_lock lock(mutex);
    // The first wait also guarantees a non-empty log, which the second wait's log.last() needs.
    ASSERT_TRUE(
        changed.wait_for(lock, patience, [&] { return log.contains(QStringLiteral("event a.raw")); }));
    ASSERT_TRUE(
        changed.wait_for(lock, patience, [&] { return log.last().startsWith(QLatin1String("group")); }));
    EXPECT_TRUE(onQueue);
    // Each group line follows exactly as many event lines as it counts.
    int pending = 0;
    for (const QString& line : log) {
        if (line.startsWith(QLatin1String("event"))) {
            ++pending;
        } else {
            EXPECT_EQ(line, QStringLiteral("group %1").arg(pending));
            pending = 0;
        }
    }
}

TEST_F(FileSystemStreamTest, EventsSequenceGetsEachEvent) {
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    // events() yields single events rather than groups. The first event for a new file is its
    // creation with itemIsFile.
    auto events = stream->events();
    stream->start();
    writeFile(path("a.raw"));
    auto first = events->next(patience);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->url, url("a.raw"));
    EXPECT_EQ(first->event, StreamEventFlag::itemCreated | StreamEventFlag::itemIsFile);
}

TEST_F(FileSystemStreamTest, ASecondGroupSequenceStarvesTheFirst) {
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    // Both sequences exist before start, yet only the second receives the file's events.
    auto first = stream->eventGroups();
    auto second = stream->eventGroups();
    stream->start();
    writeFile(path("a.raw"));
    readUntil(*second, url("a.raw"), StreamEventFlag::itemModified);
    // Both would be fed by the same delivery: the first has had its chance.
    EXPECT_EQ(first->next(0ms), std::nullopt);
    // The first sequence is starved rather than closed: next(0ms) returns nothing at once and
    // isFinished stays false.
    EXPECT_FALSE(first->isFinished());
}

TEST_F(FileSystemStreamTest, DeliveriesBeforeAnySequenceAreLost) {
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    // A group sequence tells when the first delivery has passed: it is fed last.
    auto witness = stream->eventGroups();
    stream->start();
    writeFile(path("early.raw"));
    readUntil(*witness, url("early.raw"), StreamEventFlag::itemModified);
    // This sequence is taken only after the early delivery has passed. Every event it yields must
    // therefore belong to late.raw.
    auto groups = stream->eventGroups();
    writeFile(path("late.raw"));
    const auto read = readUntil(*groups, url("late.raw"), StreamEventFlag::itemModified);
    for (const FSEvent& event : flatten(read)) {
        EXPECT_EQ(event.url, url("late.raw"));
    }
}

TEST_F(FileSystemStreamTest, StartTwiceStartsOnce) {
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    auto groups = stream->eventGroups();
    stream->start();
    // The second start must not register a second delivery path. One write gives exactly two
    // events here, creation then modification; a doubled stream would give four.
    stream->start();
    EXPECT_TRUE(stream->isRunning());
    writeFile(path("a.raw"));
    const auto events = flatten(readUntil(*groups, url("a.raw"), StreamEventFlag::itemModified));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, StreamEventFlag::itemCreated | StreamEventFlag::itemIsFile);
    EXPECT_EQ(events[1].event, StreamEventFlag::itemModified | StreamEventFlag::itemIsFile);
}

TEST_F(FileSystemStreamTest, StopWithoutStartDoesNothing) {
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    // Stopping a stream that never ran has no effect and leaves it startable.
    stream->stop();
    EXPECT_FALSE(stream->isRunning());
    // Still startable: it never ran.
    auto groups = stream->eventGroups();
    stream->start();
    writeFile(path("a.raw"));
    readUntil(*groups, url("a.raw"), StreamEventFlag::itemCreated);
}

TEST_F(FileSystemStreamTest, AStoppedStreamDeliversNothingMoreAndStaysStopped) {
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    auto groups = stream->eventGroups();
    stream->start();
    writeFile(path("before.raw"));
    readUntil(*groups, url("before.raw"), StreamEventFlag::itemModified);
    stream->stop();
    EXPECT_FALSE(stream->isRunning());
    // Once a stream has stopped, start has no effect.
    stream->start();
    EXPECT_FALSE(stream->isRunning());

    // A second stream on the same folder shows when the write has been delivered. The FSQueue sync
    // then lets any delivery already queued run before the stopped stream's sequence is checked.
    auto witnessStream = makeStream();
    auto witness = witnessStream->eventGroups();
    witnessStream->start();
    writeFile(path("after.raw"));
    readUntil(*witness, url("after.raw"), StreamEventFlag::itemModified);
    FSQueue().sync([] {});
    EXPECT_EQ(groups->next(0ms), std::nullopt);
}

TEST_F(FileSystemStreamTest, DestroyingARunningStreamWaitsForItsDelivery) {
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    std::atomic<int> deliveries{0};
    // The first delivery sleeps 200ms and then sets `finished`. Later deliveries only count.
    stream->context()->setGroupCallback([&](const EventGroup&) {
        ++deliveries;
        if (!entered.exchange(true)) {
            std::this_thread::sleep_for(200ms); // the destruction must wait this out
            finished = true;
        }
    });
    stream->start();
    writeFile(path("a.raw"));
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    // Spins until the first delivery is inside the callback, giving up after 20s.
    while (!entered && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(entered);
    const std::weak_ptr<FileSystemStream> weak = stream;
    // This drops the last reference while the callback sleeps. The stream is expected to be
    // destroyed only after the delivery returns, so `finished` is already true below.
    stream.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(finished);
    const int seen = deliveries;
    // After destruction, a further write must not reach the callback, even once queued work has
    // run.
    writeFile(path("b.raw"));
    FSQueue().sync([] {});
    EXPECT_EQ(deliveries, seen);
}

TEST_F(FileSystemStreamTest, ADeliveryMayEndItsOwnStream) {
    std::shared_ptr<FileSystemStream> stream = makeStream();
    ASSERT_NE(stream, nullptr);
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    // The callback resets `stream` under the mutex and only while it is still set. That way, only
    // the delivery that ended the stream sets `ended`.
    stream->context()->setGroupCallback([&](const EventGroup&) {
        std::lock_guard lock(mutex);
        if (stream) {
            stream.reset(); // on FSQueue itself: must not wait for this very delivery
            ended = true;
        }
        changed.notify_all();
    });
    stream->start();
    writeFile(path("a.raw"));
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, patience, [&] { return ended; }));
}

TEST_F(FileSystemStreamTest, TwoStreamsNeverDeliverAtOnce) {
    ASSERT_TRUE(QDir().mkpath(path("one")));
    ASSERT_TRUE(QDir().mkpath(path("two")));
    auto first = FileSystemStream::create({path("one")}, 0, StreamCreateFlags::standard);
    auto second = FileSystemStream::create({path("two")}, 0, StreamCreateFlags::standard);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // `inside` counts callbacks currently running. `most` records its peak, which stays 1 only if
    // the two streams' deliveries never overlap.
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<bool> onQueue{true};
    std::mutex mutex;
    std::condition_variable changed;
    int modified = 0;
    auto callback = [&](const EventGroup& group) {
        const int now = ++inside;
        most = std::max(most.load(), now);
        onQueue = onQueue && FSQueue().isCurrent();
        std::this_thread::sleep_for(2ms); // widens the window for an overlap
        --inside;
        std::lock_guard lock(mutex);
        for (const FSEvent& event : group.events) {
            modified += event.event.contains(StreamEventFlag::itemModified) ? 1 : 0;
        }
        changed.notify_all();
    };
    first->context()->setGroupCallback(callback);
    second->context()->setGroupCallback(callback);
    first->start();
    second->start();
    // 40 files are written into each folder at once, from the writer thread and this thread.
    const int files = 40;
    std::thread writer([&] {
        for (int i = 0; i < files; ++i) {
            writeFile(path(QStringLiteral("one/%1.raw").arg(i)));
        }
    });
    for (int i = 0; i < files; ++i) {
        writeFile(path(QStringLiteral("two/%1.raw").arg(i)));
    }
    writer.join();
    std::unique_lock lock(mutex);
    // Waits until 80 modification events (2 × 40) have been counted across both streams.
    ASSERT_TRUE(changed.wait_for(lock, patience, [&] { return modified == 2 * files; }));
    EXPECT_EQ(most, 1);
    EXPECT_TRUE(onQueue);
}

TEST_F(FileSystemStreamTest, AReplacedContextTakesTheNextDelivery) {
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    auto old = stream->eventGroups();
    // The new context is set before the second sequence is taken. The old sequence, made from the
    // old context, receives nothing.
    stream->setContext(std::make_shared<StreamContext>());
    auto groups = stream->eventGroups();
    stream->start();
    writeFile(path("a.raw"));
    readUntil(*groups, url("a.raw"), StreamEventFlag::itemModified);
    EXPECT_EQ(old->next(0ms), std::nullopt);
}

TEST_F(FileSystemStreamTest, ARemovedSubfolderDoesNotEndTheStream) {
    ASSERT_TRUE(QDir().mkpath(path("shot/inner")));
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    auto groups = stream->eventGroups();
    stream->start();
    // Removing a watched subfolder with its contents yields itemRemoved|itemIsDir for it. The
    // stream must then go on delivering new changes.
    ASSERT_TRUE(QDir(path("shot")).removeRecursively());
    readUntil(*groups, url("shot"), StreamEventFlag::itemRemoved | StreamEventFlag::itemIsDir);
    writeFile(path("next.raw"));
    readUntil(*groups, url("next.raw"), StreamEventFlag::itemCreated | StreamEventFlag::itemIsFile);
}

} // namespace
