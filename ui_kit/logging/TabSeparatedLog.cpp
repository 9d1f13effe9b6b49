/*
 * Turns log messages into tab-separated text: a fixed header, then one line per entry with its
 * fields joined by tabs and the date shown in UTC.
 */
#include "ui_kit/logging/TabSeparatedLog.h"

#include <QStringList>
#include <QTimeZone>

namespace TessLogging {

QString logDateDescription(const QDateTime& date) {
    // Converting to UTC first keeps the fixed +0000 suffix true whatever zone the input date is
    // in.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString tabSeparatedLogLine(const LogMessage& entry) {
    return QStringList{levelDescription(entry.level),  entry.sender,         entry.subsystem, entry.category,
                       logDateDescription(entry.date), entry.composedMessage}
        .join(QLatin1Char('\t'));
}

QString tabSeparatedLogText(const std::vector<LogMessage>& entries) {
    QStringList lines{QStringLiteral("level\tsender\tsubsystem\tcategory\tdate\tmessage")};
    for (const LogMessage& entry : entries) {
        lines << tabSeparatedLogLine(entry);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace TessLogging
