/*
 * Writes a formatted line into the calling thread's innermost LogHold, or, with no hold, to stderr
 * when TESSERY_LOG allows its level and then to the shared LogStore. The threshold is read from
 * the environment on first use and kept for the rest of the process. Each LogHold swaps its vector
 * into a thread-local pointer and restores the previous one when it ends.
 */
#include "platform/log/Logger.h"

#include <QDateTime>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

struct StderrThreshold {
    std::optional<LogLevel> level;
    QString warning;
};

// The value is trimmed and lowercased, so "ERROR" works. An unset or empty variable silently
// writes nothing to stderr, and any other word also disables stderr but carries a warning.
StderrThreshold readThreshold() {
    const QByteArray value = qgetenv("TESSERY_LOG").trimmed().toLower();
    if (value.isEmpty()) {
        return {};
    }
    if (value == "debug") {
        return {LogLevel::Debug, {}};
    }
    if (value == "info") {
        return {LogLevel::Info, {}};
    }
    if (value == "notice") {
        return {LogLevel::Notice, {}};
    }
    if (value == "error") {
        return {LogLevel::Error, {}};
    }
    return {std::nullopt, QStringLiteral("TESSERY_LOG=%1 is not a log level (debug, info, notice, error); "
                                         "log lines are not written to stderr")
                              .arg(QString::fromLocal8Bit(value))};
}

const StderrThreshold& threshold() {
    static const StderrThreshold value = [] {
        StderrThreshold read = readThreshold();
        if (!read.warning.isEmpty()) {
            std::fprintf(stderr, "%s\n", read.warning.toLocal8Bit().constData());
        }
        return read;
    }();
    return value;
}

QString processName() {
    static const QString name = QString::fromLocal8Bit(program_invocation_short_name);
    return name;
}

} // namespace

Logger::Logger(QString subsystem, QString category)
    : m_subsystem(std::move(subsystem))
    , m_category(std::move(category)) {}

bool Logger::isDebugEnabled() {
    // Only the stderr part is cached; observers are checked on every call, so debug lines are kept
    // as soon as any observer is added.
    static const bool toStderr = threshold().level == LogLevel::Debug;
    return toStderr || LogStore::shared().hasObservers();
}

void Logger::write(LogLevel level, const FormattedLogMessage& message) const {
    // Under a hold only the logger, the level and the redacted text are kept; no date is taken, so
    // the entry gets its time when replay writes it.
    if (std::vector<LogHold::Line>* held = LogHold::current()) {
        held->push_back({this, level, message.redacted});
        return;
    }
    LogEntry entry{
        QDateTime::currentDateTimeUtc(), level, m_subsystem, m_category, processName(), message.redacted};
    const auto& limit = threshold().level;
    // Levels compare by their enum values, so a Notice threshold passes Notice, Error and Fault.
    if (limit && level >= *limit) {
        const QByteArray line = QStringLiteral("%1 %2[%3] <%4> [%5:%6] %7\n")
                                    .arg(entry.date.toString(Qt::ISODateWithMs), entry.process)
                                    .arg(::getpid())
                                    .arg(logLevelName(level), m_subsystem, m_category, entry.message)
                                    .toLocal8Bit();
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    }
    LogStore::shared().append(std::move(entry));
}

std::vector<LogHold::Line>*& LogHold::current() {
    thread_local std::vector<Line>* lines = nullptr;
    return lines;
}

LogHold::LogHold(std::vector<Line>& lines)
    : m_previous(std::exchange(current(), &lines)) {}

LogHold::~LogHold() {
    current() = m_previous;
}

void LogHold::replay(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        // Held lines carry no full text; if the calling thread is itself under a hold, these lines
        // go into that hold.
        line.logger->write(line.level, FormattedLogMessage{line.redacted, {}});
    }
}

} // namespace Platform
