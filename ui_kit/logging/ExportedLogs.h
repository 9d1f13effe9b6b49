#pragma once

#include "platform/log/LogStore.h"
#include "ui_kit/logging/LogArchive.h"
#include "ui_kit/logging/LogWrapper.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace TessLogging {

// The log document: the collected entries, saved as a property list (machine
// readable, and the only form that opens again) or as tab-separated text.
class ExportedLogs {
public:
    static const QString propertyListType;     // "com.apple.property-list", file suffix "plist"
    static const QString tabSeparatedTextType; // "public.tab-separated-values-text", file suffix "tsv"

    static const QStringList& readableContentTypes();
    static const QStringList& writableContentTypes();
    static QString fileSuffix(const QString& contentType);

    ExportedLogs() = default;
    explicit ExportedLogs(std::vector<LogWrapper> entries)
        : logEntries(std::move(entries)) {}

    // Replaces the entries by the store's log messages, oldest first, each with a new
    // id. With `filterToProcess`, only entries whose sender begins with this process's
    // name are kept. Never fails towards the caller: a failed read is logged and
    // leaves the entries as they were.
    void collectLogs(const Platform::LogStore& store, bool filterToProcess);

    // The file's bytes: a property list for `propertyListType`, tab-separated text in
    // UTF-8 for any other type. Throws LogFileError.
    QByteArray write(const QString& contentType) const;
    // Throws LogFileError for a file that is not a log property list.
    static ExportedLogs read(const QByteArray& contents, const QString& contentType = propertyListType);

    // The same for a file on disk. Throw LogFileError, also for a folder or an unreadable file.
    void writeFile(const QString& path, const QString& contentType) const;
    static ExportedLogs readFile(const QString& path);

    std::vector<LogMessage> messages() const;

    std::vector<LogWrapper> logEntries;
};

// The name of the running executable, as the log store records it as sender.
QString processName();

} // namespace TessLogging
