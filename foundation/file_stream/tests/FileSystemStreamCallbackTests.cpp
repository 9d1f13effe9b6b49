/*
 * Calls FileSystemStreamCallback directly with hand-built paths, flags and ids, as the event
 * service would, and records what the stream context's callbacks receive. SetUp stores a context
 * in a StreamContextField and registers an event callback and a group callback. Both callbacks
 * append to one shared log, so the log shows the order in which per-event and per-group calls
 * arrive. deliver passes the field's address as the info pointer, so the callback finds the
 * context through the field. The tests check empty deliveries, ordering, unreadable deliveries,
 * context replacement and unset callbacks.
 */
#include "foundation/file_stream/FileSystemStreamCallback.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace Driftwatch;

// Calls the stream callback as the event service does, without a stream.
class FileSystemStreamCallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback looks up the context through this field at delivery time, so the
        // replacement test below only needs to store a new context here.
        field.store(context);
        context->setEventCallback(
            [this](const FSEvent& event) { log.push_back("event " + event.url.path()); });
        // Each group is also copied into `groups` so a test can compare the events it carried; the
        // log keeps only the count.
        context->setGroupCallback([this](const EventGroup& group) {
            log.push_back(QStringLiteral("group %1").arg(group.events.size()));
            groups.push_back(group);
        });
    }

    void deliver(const Platform::FileEventPaths& paths, const std::vector<Platform::FileEventFlags>& flags,
                 const std::vector<Platform::FileEventId>& ids, void* info) {
        // The event count comes from ids alone, so a delivery can carry fewer paths than events.
        // The stream argument is null.
        FileSystemStreamCallback(nullptr, info, ids.size(), paths, flags.data(), ids.data());
    }

    std::shared_ptr<StreamContext> context = std::make_shared<StreamContext>();
    StreamContextField field;
    QStringList log;
    std::vector<EventGroup> groups;
};

TEST_F(FileSystemStreamCallbackTest, AnEmptyDeliveryGivesOneEmptyGroup) {
    // Even a delivery of zero events reaches the group callback once, with an empty group.
    deliver(QStringList{}, {}, {}, &field);
    EXPECT_EQ(log, QStringList{QStringLiteral("group 0")});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups.front().events.empty());
}

TEST_F(FileSystemStreamCallbackTest, EventsGoOneByOneBeforeTheirGroup) {
    // The expected list below spells out these raw flags: 0x10100 is itemCreated|itemIsFile,
    // 0x11000 is itemModified|itemIsFile and 0x20100 is itemCreated|itemIsDir. Ids 7, 8 and 9 stay
    // with their paths.
    deliver(QStringList{"/c/one.raw", "/c/two raw", "/c/sub"}, {0x10100, 0x11000, 0x20100}, {7, 8, 9},
            &field);
    EXPECT_EQ(log, (QStringList{"event /c/one.raw", "event /c/two raw", "event /c/sub", "group 3"}));
    ASSERT_EQ(groups.size(), 1u);
    const std::vector<FSEvent> expected = {
        {QUrl::fromLocalFile("/c/one.raw"), StreamEventFlag::itemCreated | StreamEventFlag::itemIsFile, 7},
        {QUrl::fromLocalFile("/c/two raw"), StreamEventFlag::itemModified | StreamEventFlag::itemIsFile, 8},
        {QUrl::fromLocalFile("/c/sub"), StreamEventFlag::itemCreated | StreamEventFlag::itemIsDir, 9},
    };
    EXPECT_EQ(groups.front().events, expected);
    // The path with a space checks that the URL was built as a local file rather than parsed from
    // text.
    EXPECT_TRUE(groups.front().events[1].url.isLocalFile());
    EXPECT_EQ(groups.front().events[1].url.toLocalFile(), QStringLiteral("/c/two raw"));
}

TEST_F(FileSystemStreamCallbackTest, DeliveriesThatCannotBeReadAreDropped) {
    struct Case {
        const char* name;
        Platform::FileEventPaths paths;
        bool withInfo;
    };
    // Each case is unreadable in its own way: the paths are held as bytes, there are no paths for
    // the one event, or the info pointer is null. In every case neither callback may run.
    const std::vector<Case> cases = {
        {"paths as bytes", std::vector<QByteArray>{"/c/one.raw"}, true},
        {"fewer paths than events", QStringList{}, true},
        {"no info", QStringList{"/c/one.raw"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deliver(c.paths, {0x10100}, {1}, c.withInfo ? &field : nullptr);
        EXPECT_TRUE(log.isEmpty());
    }
}

TEST_F(FileSystemStreamCallbackTest, UsesTheContextInTheFieldAtDeliveryTime) {
    auto replacement = std::make_shared<StreamContext>();
    int replacementGroups = 0;
    replacement->setGroupCallback([&](const EventGroup&) { ++replacementGroups; });
    // After this store, only the replacement's group callback runs. The original context's
    // callbacks, registered in SetUp, log nothing.
    field.store(replacement);
    deliver(QStringList{"/c/one.raw"}, {0x10100}, {1}, &field);
    EXPECT_EQ(replacementGroups, 1);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(FileSystemStreamCallbackTest, UnsetCallbacksAreSkipped) {
    // With no event callback the group still arrives. Once the group callback is also cleared, the
    // second delivery leaves the log unchanged.
    context->setEventCallback({});
    deliver(QStringList{"/c/one.raw"}, {0x10100}, {1}, &field);
    EXPECT_EQ(log, QStringList{QStringLiteral("group 1")});
    context->setGroupCallback({});
    deliver(QStringList{"/c/two.raw"}, {0x10100}, {2}, &field);
    EXPECT_EQ(log, QStringList{QStringLiteral("group 1")});
}

} // namespace
