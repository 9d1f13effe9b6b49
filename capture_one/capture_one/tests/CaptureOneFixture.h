/*
 * Gives each test a recording script host and a fake running-application list, installed through
 * scoped providers for the fixture's lifetime. It also pins the action script location to a fixed
 * URL for the duration of each test. Helpers switch the fake list between a matching and a
 * non-matching application, and turn a thrown error of a chosen type into an optional value.
 */
#pragma once

#include "capture_one/capture_one/CaptureOne.h"
#include "platform/apple_events/ScriptHost.h"
#include "platform/apple_events/testing/FakeRunningApplications.h"
#include "platform/apple_events/testing/RecordingScriptHost.h"

#include <gtest/gtest.h>

// A Capture One object over a recording script host and a fake list of running
// applications (the capture application cannot run on this platform).
class CaptureOneFixture : public ::testing::Test {
protected:
    // Tests compare recorded script calls and loads against this URL.
    static inline const QUrl scriptURL = QUrl::fromLocalFile("/Applications/Tessery/CaptureOneActions.scpt");

    void SetUp() override { CaptureOne::CaptureOne::setScriptURLOverride(scriptURL); }
    // Clearing the process-wide override keeps one test's script location from reaching objects
    // built in later tests.
    void TearDown() override { CaptureOne::CaptureOne::setScriptURLOverride(std::nullopt); }

    // Replaces the whole list each time. true leaves one matching application (process 42); false
    // leaves one non-matching one.
    void setRunning(bool running) {
        if (running) {
            applications->setApplications(
                {{QString("com.captureone.captureone16"), std::nullopt, 42, "Capture One"}});
        } else {
            applications->setApplications({{QString("com.apple.finder"), std::nullopt, 1, "Finder"}});
        }
    }

    // Returns a copy of the error if call throws Error, or nullopt if it returns normally.
    // Exceptions of other types propagate.
    template <typename Error, typename Call>
    std::optional<Error> caught(Call&& call) {
        try {
            call();
        } catch (const Error& error) {
            return error;
        }
        return std::nullopt;
    }

    std::shared_ptr<Testing::RecordingScriptHost> host = std::make_shared<Testing::RecordingScriptHost>();
    std::shared_ptr<Testing::FakeRunningApplications> applications =
        std::make_shared<Testing::FakeRunningApplications>();
    // Declared after host and applications, so those pointers are initialised before the scopes
    // take them. The scopes are destroyed first, in reverse order.
    Platform::ScopedScriptHost hostScope{host};
    Platform::ScopedRunningApplications applicationsScope{applications};
};
