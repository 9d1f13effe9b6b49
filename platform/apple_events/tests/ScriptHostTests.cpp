/*
 * Checks the script-host defaults and the scoped overrides. The unavailable host refuses every
 * load and compile but reports errors. A scoped host or applications provider replaces the shared
 * one only for its own lifetime.
 */
#include "platform/apple_events/RunningApplications.h"
#include "platform/apple_events/ScriptHost.h"
#include "platform/apple_events/testing/FakeRunningApplications.h"
#include "platform/apple_events/testing/RecordingScriptHost.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(UnavailableScriptHost, NothingLoadsOrCompiles) {
    QTemporaryDir dir;
    QFile file(dir.filePath("Actions.scpt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Platform::UnavailableScriptHost host;
    QVariantMap missing;
    // Even a script file that exists fails to load. The error number differs: -43 is expected for
    // the missing path, while only a message is checked for the present one.
    EXPECT_EQ(host.loadScript(QUrl::fromLocalFile(dir.filePath("None.scpt")), missing), nullptr);
    EXPECT_EQ(missing.value(Platform::AppleScriptErrorNumber).toInt(), -43);
    QVariantMap present;
    EXPECT_EQ(host.loadScript(QUrl::fromLocalFile(file.fileName()), present), nullptr);
    EXPECT_FALSE(present.value(Platform::AppleScriptErrorMessage).toString().isEmpty());
    QVariantMap compile;
    EXPECT_EQ(host.compileSource("return 1", compile), nullptr);
    EXPECT_FALSE(compile.isEmpty());
}

TEST(ScriptHost, ScopedOverrideRestoresTheDefault) {
    const auto before = Platform::ScriptHost::shared();
    {
        auto host = std::make_shared<Testing::RecordingScriptHost>();
        // When scope is destroyed at the closing brace, the shared host must be the one that was
        // there before.
        Platform::ScopedScriptHost scope(host);
        EXPECT_EQ(Platform::ScriptHost::shared(), host);
    }
    EXPECT_EQ(Platform::ScriptHost::shared(), before);
}

TEST(RunningApplications, SystemProviderListsNone) {
    // Only the fake installed below makes the shared provider list anything.
    EXPECT_TRUE(Platform::RunningApplications::shared()->runningApplications().empty());
    auto fake = std::make_shared<Testing::FakeRunningApplications>(
        std::vector<Platform::RunningApplication>{{QString("a.b"), std::nullopt, 1, "A"}});
    Platform::ScopedRunningApplications scope(fake);
    EXPECT_EQ(Platform::RunningApplications::shared()->runningApplications().size(), 1u);
    // The fake's entry has no bundle to read, so its info dictionary is nullopt.
    EXPECT_EQ(fake->infoDictionary(fake->runningApplications().front()), std::nullopt);
}

TEST(ErrorInfo, PrintedForm) {
    // An empty map prints as {}. Entries print as key = value pairs, with strings quoted.
    EXPECT_EQ(Platform::describeErrorInfo({}), "{}");
    EXPECT_EQ(Platform::describeErrorInfo(
                  {{Platform::AppleScriptErrorMessage, "No"}, {Platform::AppleScriptErrorNumber, -43}}),
              "{ NSAppleScriptErrorMessage = \"No\"; NSAppleScriptErrorNumber = -43; }");
}

} // namespace
