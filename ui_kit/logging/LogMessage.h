#pragma once

#include "platform/log/LogStore.h"

#include <QDateTime>
#include <QString>

namespace TessLogging {

// Levels of a log entry with their stored raw values; an archive may hold others.
enum class LogEntryLevel { undefined = 0, debug = 1, info = 2, notice = 3, error = 4, fault = 5 };

// "Undefined", "Debug", "Info", "Notice", "Error", "Fault"; "@unknown" for any other raw value.
QString levelDescription(int rawLevel);

// One log message as collected from the store or read from an archive. Its message
// is the composed one, private arguments already shown as "<private>".
struct LogMessage {
    QDateTime date;
    int level = static_cast<int>(LogEntryLevel::notice);
    QString subsystem;
    QString category;
    QString sender;
    QString composedMessage;

    static LogMessage from(const Platform::LogEntry& entry);

    bool operator==(const LogMessage&) const = default;
};

// The raw level of a store entry.
int rawLevel(Platform::LogLevel level);

} // namespace TessLogging
