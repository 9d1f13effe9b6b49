#pragma once

#include "ui_kit/logging/LogMessage.h"

#include <QString>
#include <vector>

namespace TessLogging {

// The date as "2024-05-03 14:25:11 +0000" (UTC).
QString logDateDescription(const QDateTime& date);

// "level\tsender\tsubsystem\tcategory\tdate\tmessage" and one line per entry,
// joined by line feeds with none after the last. No field is quoted or escaped.
QString tabSeparatedLogText(const std::vector<LogMessage>& entries);
QString tabSeparatedLogLine(const LogMessage& entry);

} // namespace TessLogging
