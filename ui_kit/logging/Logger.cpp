/*
 * Gives application loggers the bundle identifier as their subsystem. The library's two loggers
 * share one fixed subsystem of their own, and each is built once, on first use.
 */
#include "ui_kit/logging/Logger.h"

#include "platform/core/BundleInfo.h"

#include <QtGlobal>

namespace TessLogging {

namespace {

const QString librarySubsystem = QStringLiteral("photo.vantmere.tess-widgets");

QString bundleIdentifier() {
    const QString identifier = QString::fromUtf8(Platform::BundleInfo::identifier);
    // The process stops here rather than build a logger whose subsystem is empty.
    if (identifier.isEmpty()) {
        // No logger without a subsystem is ever made.
        qFatal("Logger+Init: Bundle does not contain an identifier");
    }
    return identifier;
}

} // namespace

Logger::Logger(const QString& category)
    : Platform::Logger(bundleIdentifier(), category) {}

const Platform::Logger& logger() {
    static const Platform::Logger instance(librarySubsystem, QStringLiteral("Logging"));
    return instance;
}

const Platform::Logger& userCommentsLogger() {
    static const Platform::Logger instance(librarySubsystem, QStringLiteral("User Comments"));
    return instance;
}

} // namespace TessLogging
