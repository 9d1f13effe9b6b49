#pragma once

#include "capture_one/capture_one/CaptureOne.h"
#include "platform/apple_events/RunningApplications.h"
#include "platform/apple_events/ScriptHost.h"
#include "platform/apple_events/testing/FakeRunningApplications.h"
#include "platform/apple_events/testing/RecordingScriptHost.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace MonitoringTesting {

// A test whose Capture One object talks to a recording script host and sees a faked
// list of running applications; Capture One itself cannot run on this platform.
class CaptureOneActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        CaptureOne::CaptureOne::setScriptURLOverride(
            QUrl::fromLocalFile("/Applications/Tessery/Actions.scpt"));
        setRunning(false);
    }
    void TearDown() override { CaptureOne::CaptureOne::setScriptURLOverride(std::nullopt); }

    void setRunning(bool running) {
        if (running) {
            applications->setApplications(
                {{QString("com.captureone.captureone16"), std::nullopt, 42, "Capture One"}});
        } else {
            applications->setApplications({{QString("com.apple.finder"), std::nullopt, 1, "Finder"}});
        }
    }

    std::shared_ptr<Testing::RecordingScriptHost> host = std::make_shared<Testing::RecordingScriptHost>();
    std::shared_ptr<Testing::FakeRunningApplications> applications =
        std::make_shared<Testing::FakeRunningApplications>();
    Platform::ScopedScriptHost hostScope{host};
    Platform::ScopedRunningApplications applicationsScope{applications};
};

} // namespace MonitoringTesting
