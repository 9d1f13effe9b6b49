/*
 * Checks that a Logger reports the application's bundle identifier as its subsystem and its own
 * name as category, that the library's shared loggers keep their own subsystem, and that a notice
 * reaches a log capture.
 */
#include "QtPrinters.h"
#include "platform/core/BundleInfo.h"
#include "platform/log/LogCapture.h"
#include "ui_kit/logging/Logger.h"

#include <gtest/gtest.h>

namespace {

// Compares against both the bundle constant and a literal, so a changed identifier fails here.
TEST(Logger, usesTheBundleIdentifierAsSubsystem) {
    const TessLogging::Logger first(QStringLiteral("ViewMenu"));
    const TessLogging::Logger second(QStringLiteral("ViewMenu"));
    EXPECT_EQ(first.subsystem(), QString::fromUtf8(Platform::BundleInfo::identifier));
    EXPECT_EQ(first.subsystem(), QStringLiteral("photo.vantmere.Tessery"));
    EXPECT_EQ(first.category(), QStringLiteral("ViewMenu"));
    EXPECT_EQ(first.subsystem(), second.subsystem());
    EXPECT_EQ(first.category(), second.category());
}

TEST(Logger, keepsAnEmptyCategory) {
    EXPECT_EQ(TessLogging::Logger(QString()).category(), QString());
}

TEST(Logger, libraryLoggersKeepTheirSubsystem) {
    EXPECT_EQ(TessLogging::logger().subsystem(), QStringLiteral("photo.vantmere.tess-widgets"));
    EXPECT_EQ(TessLogging::logger().category(), QStringLiteral("Logging"));
    EXPECT_EQ(TessLogging::userCommentsLogger().subsystem(), QStringLiteral("photo.vantmere.tess-widgets"));
    EXPECT_EQ(TessLogging::userCommentsLogger().category(), QStringLiteral("User Comments"));
}

// The capture only sees entries of the application subsystem; ASSERT stops the test before front()
// can touch an empty list.
TEST(Logger, writesIntoTheStore) {
    Platform::LogCapture capture(QStringLiteral("photo.vantmere.Tessery"));
    // The public string argument is expanded into the stored message text.
    TessLogging::Logger(QStringLiteral("Tests")).notice("Opened %{public}s", "window");
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries().front().category, QStringLiteral("Tests"));
    EXPECT_EQ(capture.messages(), QStringList{QStringLiteral("Opened window")});
}

} // namespace
