/*
 * Converts between store log levels, raw integer levels and their display names, and builds a
 * LogMessage from a store entry.
 */
#include "ui_kit/logging/LogMessage.h"

namespace TessLogging {

// Takes a raw int because an archive may hold levels outside the enum; for example, 7 gives
// "@unknown".
QString levelDescription(int rawLevel) {
    switch (rawLevel) {
    case static_cast<int>(LogEntryLevel::undefined):
        return QStringLiteral("Undefined");
    case static_cast<int>(LogEntryLevel::debug):
        return QStringLiteral("Debug");
    case static_cast<int>(LogEntryLevel::info):
        return QStringLiteral("Info");
    case static_cast<int>(LogEntryLevel::notice):
        return QStringLiteral("Notice");
    case static_cast<int>(LogEntryLevel::error):
        return QStringLiteral("Error");
    case static_cast<int>(LogEntryLevel::fault):
        return QStringLiteral("Fault");
    default:
        break;
    }
    return QStringLiteral("@unknown");
}

// There is no default case, so a level outside the listed enumerators falls through to undefined
// (0).
int rawLevel(Platform::LogLevel level) {
    switch (level) {
    case Platform::LogLevel::Debug:
        return static_cast<int>(LogEntryLevel::debug);
    case Platform::LogLevel::Info:
        return static_cast<int>(LogEntryLevel::info);
    case Platform::LogLevel::Notice:
        return static_cast<int>(LogEntryLevel::notice);
    case Platform::LogLevel::Error:
        return static_cast<int>(LogEntryLevel::error);
    case Platform::LogLevel::Fault:
        return static_cast<int>(LogEntryLevel::fault);
    }
    return static_cast<int>(LogEntryLevel::undefined);
}

LogMessage LogMessage::from(const Platform::LogEntry& entry) {
    // Member order: the store's process becomes sender and its message becomes composedMessage.
    return {entry.date, rawLevel(entry.level), entry.subsystem, entry.category, entry.process, entry.message};
}

} // namespace TessLogging
