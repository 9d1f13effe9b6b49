#pragma once

#include "platform/core/Error.h"
#include "ui_kit/logging/LogMessage.h"

#include <QByteArray>
#include <vector>

namespace TessLogging {

// A log file that cannot be read or written: malformed, foreign or unreadable.
class LogFileError : public Platform::Error {
public:
    using Platform::Error::Error;
};

// The machine-readable log file: an XML property list whose root is an array with
// one dictionary per entry (category, composedMessage, date, level, sender, subsystem).
QByteArray archivedLogMessages(const std::vector<LogMessage>& entries);

// Reads such a property list back in its order. Throws LogFileError for anything
// that is not one.
std::vector<LogMessage> unarchivedLogMessages(const QByteArray& contents);

} // namespace TessLogging
