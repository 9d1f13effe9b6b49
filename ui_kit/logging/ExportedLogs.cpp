/*
 * Gathers log entries, either from a platform log store or from a saved property-list archive, and
 * writes them as a property list or as tab-separated text. collectLogs fills logEntries, messages
 * copies the wrapped messages out, and write and writeFile encode them for a chosen content type,
 * while read and readFile go the other way. File errors surface as LogFileError with a message, a
 * reason and, where known, a suggestion.
 */
#include "ui_kit/logging/ExportedLogs.h"

#include "platform/core/SystemErrorWords.h"
#include "ui_kit/logging/Logger.h"
#include "ui_kit/logging/TabSeparatedLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

namespace TessLogging {

const QString ExportedLogs::propertyListType = QStringLiteral("com.apple.property-list");
const QString ExportedLogs::tabSeparatedTextType = QStringLiteral("public.tab-separated-values-text");

// The short name the program was started under, taken from glibc's program_invocation_short_name
// and decoded in the local 8-bit encoding.
QString processName() {
    return QString::fromLocal8Bit(program_invocation_short_name);
}

// Only the property list is listed here, matching read, which unarchives every input as one.
const QStringList& ExportedLogs::readableContentTypes() {
    static const QStringList types{propertyListType};
    return types;
}

const QStringList& ExportedLogs::writableContentTypes() {
    static const QStringList types{tabSeparatedTextType, propertyListType};
    return types;
}

// Any type other than the property list gets tsv, including types neither list contains.
QString ExportedLogs::fileSuffix(const QString& contentType) {
    return contentType == propertyListType ? QStringLiteral("plist") : QStringLiteral("tsv");
}

void ExportedLogs::collectLogs(const Platform::LogStore& store, bool filterToProcess) {
    const Platform::Logger& log = logger();
    log.notice("Beginning to read logs");
    QString prefix;
    if (filterToProcess) {
        prefix = processName();
        log.notice("Filtering logs for process name '%{public}s'", prefix);
    }
    try {
        std::vector<LogWrapper> collected;
        for (const Platform::LogEntry& entry : store.entries()) {
            // A prefix match, so a process whose name merely begins with this one's also passes.
            if (filterToProcess && !entry.process.startsWith(prefix)) {
                continue;
            }
            collected.emplace_back(LogMessage::from(entry));
        }
        // logEntries is replaced only after the whole store has been read, so an exception part
        // way through leaves the earlier entries in place and is only logged.
        logEntries = std::move(collected);
        log.notice("Read %ld logs from store", qint64(logEntries.size()));
    } catch (const std::exception& error) {
        log.error("%s", Platform::describe(error));
    }
}

std::vector<LogMessage> ExportedLogs::messages() const {
    std::vector<LogMessage> result;
    result.reserve(logEntries.size());
    for (const LogWrapper& wrapper : logEntries) {
        result.push_back(*wrapper.log);
    }
    return result;
}

QByteArray ExportedLogs::write(const QString& contentType) const {
    const std::vector<LogMessage> entries = messages();
    // Any content type other than the property list is written as UTF-8 tab-separated text.
    if (contentType == propertyListType) {
        logger().debug("Archiving %ld as property list.", qint64(entries.size()));
        return archivedLogMessages(entries);
    }
    logger().debug("Encoding %ld as TSV.", qint64(entries.size()));
    return tabSeparatedLogText(entries).toUtf8();
}

// The content type is only logged; contents are always unarchived as a property list.
ExportedLogs ExportedLogs::read(const QByteArray& contents, const QString& contentType) {
    logger().info("Reading logs from %s", contentType);
    std::vector<LogWrapper> wrappers;
    for (LogMessage& message : unarchivedLogMessages(contents)) {
        wrappers.emplace_back(std::move(message));
    }
    logger().info("Read %ld logs from disk", qint64(wrappers.size()));
    return ExportedLogs(std::move(wrappers));
}

void ExportedLogs::writeFile(const QString& path, const QString& contentType) const {
    const QByteArray contents = write(contentType);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        throw LogFileError(QStringLiteral("The logs could not be saved."), file.errorString());
    }
}

ExportedLogs ExportedLogs::readFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // A missing path or a directory fails here, before open, with a suggestion of its own.
    if (!QFileInfo(path).isFile()) {
        throw LogFileError(QStringLiteral("The log file could not be read."),
                           QStringLiteral("\"%1\" is not a file.").arg(name),
                           QStringLiteral("Choose a file of logs saved with Save Robot Logs."));
    }
    QFile file(path);
    // errno is cleared so that a value left by earlier calls is not taken for the reason open
    // failed, and it is copied before logging can change it.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        // In plain words: the system's own ("Permission denied") are the log's.
        const int error = errno;
        logger().error("Cannot open the log file %s: %s", path, file.errorString());
        const QString opened = QStringLiteral("\"%1\" couldn’t be opened.").arg(name);
        // With no errno to explain the failure, the message falls back to a generic suggestion.
        if (error == 0) {
            throw LogFileError(QStringLiteral("The log file could not be read."), opened,
                               QStringLiteral("Check the file, then try again."));
        }
        throw LogFileError(QStringLiteral("The log file could not be read."),
                           opened + u' ' + Platform::systemReason(error, Platform::SystemAccess::read),
                           Platform::systemSuggestion(error, Platform::SystemAccess::read));
    }
    // The whole file is read at once and handed to read to unarchive.
    return read(file.readAll());
}

} // namespace TessLogging
