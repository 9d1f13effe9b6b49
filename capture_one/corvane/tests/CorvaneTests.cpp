/*
 * Tests running handlers from bundle resources and the automation-permission log. A fixture builds
 * a temporary bundle holding a file named Helpers.scpt whose contents are plain text. It installs
 * that bundle as the bundle override, so lookups find or miss resources in it.
 */
#include "capture_one/corvane/Corvane.h"
#include "capture_one/corvane/ScriptError.h"
#include "platform/apple_events/ScriptHost.h"
#include "platform/apple_events/testing/RecordingScriptHost.h"
#include "platform/core/BundleInfo.h"
#include "platform/log/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Corvane::ScriptError;
using Platform::AppleEventDescriptor;

class ResourceHandlers : public ::testing::Test {
protected:
    // The file is written as plain text, so loading it with the real script host fails. This gives
    // the couldNotLoadScript case.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("Contents/Resources");
        QFile file(dir.filePath("Contents/Resources/Helpers.scpt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a compiled script");
        file.close();
        Corvane::Corvane::setBundleOverride(Platform::ResourceBundle::open(dir.path()));
    }
    // Clearing the override keeps the temporary bundle from leaking into later tests.
    void TearDown() override { Corvane::Corvane::setBundleOverride(std::nullopt); }

    QTemporaryDir dir;
};

TEST_F(ResourceHandlers, MissingResource) {
    try {
        Corvane::Corvane::runResourceHandler("Absent", QString("scpt"), "run", {});
        FAIL();
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.kind(), ScriptError::Kind::couldNotLocateResource);
        EXPECT_EQ(error.called(), "Absent");
        EXPECT_EQ(error.failureReason(), "Could not locate bundle resource called Absent");
    }
}

// The failure reason begins with the file name; the host's error text that follows is not checked.
TEST_F(ResourceHandlers, NotACompiledScript) {
    try {
        Corvane::Corvane::runResourceHandler("Helpers", QString("scpt"), "run", {});
        FAIL();
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.kind(), ScriptError::Kind::couldNotLoadScript);
        EXPECT_TRUE(error.failureReason().startsWith("The script Helpers.scpt could not be loaded: "));
    }
}

TEST_F(ResourceHandlers, CallsTheHandlerOfAFreshlyLoadedScript) {
    // Under the recording host the same resource loads, and each load and handler call is
    // recorded.
    auto host = std::make_shared<Testing::RecordingScriptHost>();
    Platform::ScopedScriptHost scope(host);
    host->answer("greet", AppleEventDescriptor::string("hello"));
    const auto args = std::vector{AppleEventDescriptor::string("a")};
    EXPECT_EQ(Corvane::Corvane::runResourceHandler("Helpers", QString("scpt"), "greet", args),
              AppleEventDescriptor::string("hello"));
    Corvane::Corvane::runResourceHandler("Helpers", QString("scpt"), "greet", args);
    // Two calls record two loads, so a script is loaded afresh on every call, not kept between
    // calls.
    EXPECT_EQ(host->loadedScripts().size(), 2u);
    EXPECT_EQ(host->loadedScripts().front(),
              QUrl::fromLocalFile(dir.filePath("Contents/Resources/Helpers.scpt")));
    EXPECT_EQ(host->handlers(), QStringList({"greet", "greet"}));
}

TEST(AutomationPermission, LogsTwoLines) {
    Platform::LogCapture capture(QString::fromUtf8(Platform::BundleInfo::identifier));
    // The log must hold exactly two messages, the fixed opening line and then the text "-600".
    Corvane::Corvane::checkAutomationPermission("com.captureone.captureone16", true);
    EXPECT_EQ(capture.messages(), QStringList({"Checking AppleEvents permission", "-600"}));
}

} // namespace
