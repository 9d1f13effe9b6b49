#pragma once

#include "platform/sql/Record.h"
#include "session_core/database/QueryRequest.h"

#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>

namespace Keelstone {

struct OutputFile;
class CaptureFileRequest;
class MatchingPatternRequest;

// A request of output files.
class OutputFileRequest : public QueryRequest<OutputFileRequest, OutputFile> {
public:
    OutputFileRequest();

    // The outputs of one capture file; without an id, those without capture file.
    OutputFileRequest filterCaptureFile(std::optional<std::int64_t> captureFileID) const;
    // The outputs of one pattern; without an id, those without pattern.
    OutputFileRequest filterMatchingPattern(std::optional<std::int64_t> matchingPatternID) const;
    OutputFileRequest filterFileExists(bool fileExists) const;
    // By path, byte by byte.
    OutputFileRequest orderByPath() const;
};

// A processed file the document expects in its output folder: what one output
// pattern renders for one capture file. A row of table outputFile.
struct OutputFile {
    static inline const QString databaseTableName = QStringLiteral("outputFile");

    struct Columns {
        static inline const QString path = QStringLiteral("path");
        static inline const QString fileExists = QStringLiteral("fileExists");
        static inline const QString captureFileID = QStringLiteral("captureFileId");
        static inline const QString matchingPatternID = QStringLiteral("matchingPatternId");
    };

    std::optional<std::int64_t> id;
    // Relative to the output folder, components separated by "/"; unique.
    QString path;
    bool fileExists = false;
    std::optional<std::int64_t> captureFileID;
    std::optional<std::int64_t> matchingPatternID;

    OutputFile() = default;
    OutputFile(std::optional<std::int64_t> id, QString path, bool fileExists,
               std::optional<std::int64_t> captureFileID, std::optional<std::int64_t> matchingPatternID);
    // `fileExists` tells whether anything (a folder too) is at `path` inside
    // `outputFolder`; false without a folder.
    OutputFile(std::optional<std::int64_t> id, QString path, std::optional<std::int64_t> captureFileID,
               std::optional<std::int64_t> matchingPatternID, const std::optional<QUrl>& outputFolder);

    // The local path of `path` inside `folder`, joined component by component: a
    // leading "/" or an empty component does not reset the base. Empty for a path
    // with a ".." component, which would lead out of the folder.
    static QString locate(const QString& path, const QUrl& folder);

    // "Output 'A.jpg' exists: true".
    QString description() const;

    static OutputFileRequest all() { return {}; }
    static OutputFileRequest filterFileExists(bool fileExists) { return all().filterFileExists(fileExists); }

    // The capture file and the pattern it was made from.
    CaptureFileRequest captureFile() const;
    MatchingPatternRequest matchedPattern() const;

    // Inserts the row. Another row with the same path (another capture file or
    // pattern rendering to it) is replaced, as the table's REPLACE does; the
    // replacement is logged. Like a plain insert, the id stays absent.
    void insert(Platform::Sql::Database& db) const;

    static OutputFile fromRow(const Platform::Sql::Row& row);
    void encode(Platform::Sql::PersistenceContainer& container) const;

    friend bool operator==(const OutputFile&, const OutputFile&) = default;
};

size_t qHash(const OutputFile& file, size_t seed = 0);

} // namespace Keelstone
