#pragma once

#include "CaptureOneFixture.h"
#include "capture_one/corvane/DescriptorOperations.h"

#include <functional>
#include <ostream>
#include <vector>

// One operation of the Capture One object and the script handler it calls.
struct HandlerCallRow {
    const char* name;
    std::function<void(CaptureOne::CaptureOne&)> call;
    const char* handler;
    std::vector<Corvane::AppleEventDescriptor> arguments;
    bool requiresRunning = true;
    // What the handler answers so that the call succeeds.
    Corvane::AppleEventDescriptor answer = Corvane::AppleEventDescriptor::nullDescriptor();
};

// Names the case where the test log shows its parameter.
inline void PrintTo(const HandlerCallRow& row, std::ostream* out) {
    *out << row.name;
}

// The checks every operation passes: the event it sends while Capture One runs, and what it
// does without Capture One.
class HandlerCallFixture : public CaptureOneFixture, public ::testing::WithParamInterface<HandlerCallRow> {
protected:
    // One handler call with the row's arguments, never a compiled script source.
    void expectHandlerEventWhileRunning() {
        using Corvane::AppleEventDescriptor;
        using Platform::fourCharCode;
        const HandlerCallRow& row = GetParam();
        setRunning(true);
        host->answer(row.handler, row.answer);
        CaptureOne::CaptureOne object;
        row.call(object);
        const auto events = host->events();
        ASSERT_EQ(events.size(), 1u);
        const Platform::AppleEvent& event = events.front();
        EXPECT_EQ(event.eventClass(), fourCharCode("ascr"));
        EXPECT_EQ(event.eventID(), fourCharCode("psbr"));
        EXPECT_EQ(event.target(), AppleEventDescriptor::processSerialNumber(0, 2));
        EXPECT_EQ(event.paramDescriptorForKeyword(fourCharCode("snam")),
                  AppleEventDescriptor::string(QString::fromUtf8(row.handler)));
        const auto direct = event.paramDescriptorForKeyword(fourCharCode("----"));
        ASSERT_TRUE(direct);
        EXPECT_EQ(*direct, Corvane::listDescriptor(row.arguments)) << direct->description().toStdString();
        // Paths and names travel only as arguments: no script text is ever built.
        EXPECT_TRUE(host->compiledSources().empty());
    }

    // An operation that needs Capture One fails as not running and sends nothing; one that
    // does not still calls its handler.
    void expectBehaviourWithoutCaptureOne() {
        const HandlerCallRow& row = GetParam();
        setRunning(false);
        host->answer(row.handler, row.answer);
        CaptureOne::CaptureOne object;
        if (row.requiresRunning) {
            const auto error = caught<CaptureOne::CaptureOneError>([&] { row.call(object); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), CaptureOne::CaptureOneError::Kind::captureOneNotRunning);
            EXPECT_TRUE(host->events().empty());
        } else {
            row.call(object);
            EXPECT_EQ(host->handlers(), QStringList{row.handler});
        }
    }
};
