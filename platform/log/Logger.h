#pragma once

#include "platform/log/LogArgument.h"
#include "platform/log/LogStore.h"

#include <QString>
#include <array>
#include <vector>

namespace Platform {

// A logger with a subsystem and a category, like the system log's. Messages use
// printf conversions ("%s", "%ld", "%{public}s"); a text is private unless the
// conversion says "{public}", a number is shown unless it says "{private}". Every entry at info level and
// above goes into LogStore::shared(); entries at or above the level named by TESSERY_LOG (debug, info,
// notice, error) also go to stderr. Debug entries are kept only when TESSERY_LOG is
// "debug" or while the store has an observer; otherwise they cost a test of the level,
// neither their arguments' conversion nor their formatting.
class Logger {
public:
    Logger(QString subsystem, QString category);

    const QString& subsystem() const { return m_subsystem; }
    const QString& category() const { return m_category; }

    // Whether a line at `level` is kept anywhere.
    static bool isEnabled(LogLevel level) { return level > LogLevel::Debug || isDebugEnabled(); }

    template <typename... Args>
    void log(LogLevel level, const char* format, const Args&... args) const {
        if (!isEnabled(level)) {
            return;
        }
        const std::array<LogArgument, sizeof...(Args)> arguments{LogArgument(args)...};
        write(level, formatLogMessage(format, arguments, false));
    }

    template <typename... Args>
    void debug(const char* format, const Args&... args) const {
        log(LogLevel::Debug, format, args...);
    }
    template <typename... Args>
    void info(const char* format, const Args&... args) const {
        log(LogLevel::Info, format, args...);
    }
    template <typename... Args>
    void notice(const char* format, const Args&... args) const {
        log(LogLevel::Notice, format, args...);
    }
    template <typename... Args>
    void error(const char* format, const Args&... args) const {
        log(LogLevel::Error, format, args...);
    }
    template <typename... Args>
    void fault(const char* format, const Args&... args) const {
        log(LogLevel::Fault, format, args...);
    }

private:
    friend class LogHold;

    static bool isDebugEnabled();
    void write(LogLevel level, const FormattedLogMessage& message) const;

    QString m_subsystem;
    QString m_category;
};

// Holds back the lines logged on the calling thread while it exists, to be written
// later where their work is taken up: a read done ahead on a helper thread then logs
// in the order of the events that use it. Holds nest; the innermost takes the lines.
class LogHold {
public:
    struct Line {
        const Logger* logger; // loggers live as long as the program
        LogLevel level;
        QString redacted;
    };

    explicit LogHold(std::vector<Line>& lines);
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

    // Writes held lines as if they were logged now, on the calling thread.
    static void replay(const std::vector<Line>& lines);

private:
    friend class Logger;
    static std::vector<Line>*& current();

    std::vector<Line>* m_previous;
};

} // namespace Platform
