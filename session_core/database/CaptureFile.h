#pragma once

#include "platform/sql/Record.h"
#include "session_core/database/CaptureOneMetadata.h"
#include "session_core/database/ColorTag.h"
#include "session_core/database/QueryRequest.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Keelstone {

struct CaptureFile;
class ShotRequest;
class OutputFileRequest;
class CaptureFileStatusRequest;
struct MatchingPattern;

// The columns of table captureFile, for orderings and groupings of requests.
enum class CaptureFileColumn {
    id,
    path,
    fileSize,
    starRating,
    colorTag,
    exposureDate,
    exposureAperture,
    exposureShutterSpeed,
    exposureISO,
    metadataSource,
    shotListID,
};

// The operations of requests whose rows decode as capture files. Columns are named
// through table captureFile, so they stay unambiguous in requests that join others.
template <typename Derived, typename Record>
class CaptureFileRequestOperations : public QueryRequest<Derived, Record> {
public:
    using QueryRequest<Derived, Record>::QueryRequest;

    // The files of one shot; without an id, the unassigned files.
    Derived filterShot(std::optional<std::int64_t> shotID) const;
    // The files of any of the shots (bound in this order); none for no shots.
    Derived filterShots(const std::vector<std::optional<std::int64_t>>& shotIDs) const;
    // true: the unassigned files; false: the assigned ones.
    Derived filterShotIsNull(bool isNull) const;
    // Needs table outputFile joined under its own name.
    Derived filterOutputExists(bool exists) const;

    // By path under the localized standard comparison ("IMG_2" < "img_3" < "IMG_10").
    Derived orderByPath() const { return order(CaptureFileColumn::path); }
    // By one column under the localized standard comparison.
    Derived order(CaptureFileColumn column) const;
    // By the columns in order, each compared byte by byte.
    Derived order(const std::vector<CaptureFileColumn>& columns) const;
    using QueryRequest<Derived, Record>::order;

    Derived group(CaptureFileColumn column) const;
    using QueryRequest<Derived, Record>::group;

    // The selection becomes the one column SUM(fileSize) (NULL over no rows).
    Derived sumFileSize() const;
    // The selection becomes the one column TOTAL(fileSize) (0.0 over no rows).
    Derived totalFileSize() const;

    // Joins every file's output files (LEFT JOIN outputFile), for filterOutputExists.
    Derived joiningOutputFiles() const;

private:
    QString column(CaptureFileColumn column) const;
};

// A request of capture files.
class CaptureFileRequest : public CaptureFileRequestOperations<CaptureFileRequest, CaptureFile> {
public:
    CaptureFileRequest();
};

// One RAW file of the capture folder: a row of table captureFile.
struct CaptureFile {
    static inline const QString databaseTableName = QStringLiteral("captureFile");

    using Columns = CaptureFileColumn;
    // Every column, in this order (exposureISO before metadataSource).
    static const std::array<Columns, 11> allColumns;
    static QString columnName(Columns column);
    // The column of that name (exact), or nullopt.
    static std::optional<Columns> column(const QString& name);

    // What the file system reported about the file; only its size is read.
    struct ResourceValues {
        std::optional<std::int64_t> fileSize;

        // The values of the file at `filePath`; no size when it cannot be read.
        static ResourceValues read(const QString& filePath);
    };

    std::optional<std::int64_t> id;
    // Relative to the capture folder, components separated by "/".
    QString path;
    std::int64_t fileSize = 0;
    std::int64_t starRating = 0;
    ColorTag colorTag = ColorTag::none;
    std::optional<QDateTime> exposureDate;
    std::optional<double> exposureAperture;
    std::optional<double> exposureShutterSpeed;
    std::optional<CaptureOneMetadata::Source> metadataSource;
    std::optional<std::int64_t> exposureISO;
    std::optional<std::int64_t> shotlistID;

    CaptureFile() = default;
    CaptureFile(std::optional<std::int64_t> id, QString path, std::int64_t fileSize, std::int64_t starRating,
                ColorTag colorTag, std::optional<std::int64_t> shotlistID);

    // The file found at `path`, with its metadata; nullopt when the resource values
    // hold no size.
    static std::optional<CaptureFile> create(const QString& path, std::optional<std::int64_t> shotlistID,
                                             const CaptureOneMetadata& metadata,
                                             const ResourceValues& resourceValues);

    // Takes the source, rating, colour tag and exposure values of `metadata`
    // (absent ones clear the field); id, path, size and shot stay.
    void updateMetadata(const CaptureOneMetadata& metadata);

    QString lastPathComponent() const;
    // The last path component without its extension.
    QString filename() const;
    // Without the dot; empty when there is none.
    QString pathExtension() const;
    // What a drag of the file carries: its file name.
    QString dragText() const { return lastPathComponent(); }
    // A file URL of the relative path alone.
    QUrl url() const;
    // The denominator of the exposure time (1/250 s gives 250), rounded half away
    // from zero; infinity for a time of 0.
    std::optional<double> shutterSpeed() const;

    static CaptureFileRequest all() { return {}; }

    // Every capture file with its number of missing outputs per given output
    // pattern, as the column "Processed_" + pattern name; rows decode as
    // CaptureFileStatus. No order of its own.
    static CaptureFileStatusRequest fileStatus(const std::vector<MatchingPattern>& outputPatterns);
    // The same for the document's output patterns, by id.
    static CaptureFileStatusRequest fileStatus(Platform::Sql::Database& db);

    // The file's shot and its output files.
    ShotRequest assignedShot() const;
    OutputFileRequest outputFiles() const;

    // TOTAL(captureFile.fileSize) as "captureFileFileSizeSum": the per-shot total
    // with which ShotRequest::annotatedWithCaptureFiles annotates shots.
    static SelectionColumn shotTotalFileSize();

    // Throws RowDecodingError naming the row for a colour tag or metadata source
    // outside its set.
    static CaptureFile fromRow(const Platform::Sql::Row& row);
    void encode(Platform::Sql::PersistenceContainer& container) const;

    friend bool operator==(const CaptureFile&, const CaptureFile&) = default;
};

size_t qHash(const CaptureFile& file, size_t seed = 0);

// The path's last component; a trailing "/" marks a folder and is not part of it.
QString lastPathComponent(const QString& path);

template <typename Derived, typename Record>
Derived CaptureFileRequestOperations<Derived, Record>::filterShot(std::optional<std::int64_t> shotID) const {
    if (!shotID) {
        return filterShotIsNull(true);
    }
    return this->filter(QStringLiteral("\"captureFile\".\"shotlistId\" = ?"), {*shotID});
}

template <typename Derived, typename Record>
Derived CaptureFileRequestOperations<Derived, Record>::filterShots(
    const std::vector<std::optional<std::int64_t>>& shotIDs) const {
    if (shotIDs.empty()) {
        return this->filter(QStringLiteral("0"));
    }
    QStringList placeholders;
    std::vector<Platform::Sql::DatabaseValue> arguments;
    for (const auto& shotID : shotIDs) {
        placeholders << QStringLiteral("?");
        arguments.emplace_back(shotID);
    }
    return this->filter(
        QStringLiteral("\"captureFile\".\"shotlistId\" IN (%1)").arg(placeholders.join(QStringLiteral(", "))),
        std::move(arguments));
}

template <typename Derived, typename Record>
Derived CaptureFileRequestOperations<Derived, Record>::filterShotIsNull(bool isNull) const {
    return this->filter(isNull ? QStringLiteral("\"captureFile\".\"shotlistId\" IS NULL")
                               : QStringLiteral("\"captureFile\".\"shotlistId\" IS NOT NULL"));
}

template <typename Derived, typename Record>
Derived CaptureFileRequestOperations<Derived, Record>::filterOutputExists(bool exists) const {
    return this->filter(QStringLiteral("outputFile.fileExists = ") +
                        (exists ? QLatin1Char('1') : QLatin1Char('0')));
}

template <typename Derived, typename Record>
QString CaptureFileRequestOperations<Derived, Record>::column(CaptureFileColumn column) const {
    return this->qualified(CaptureFile::columnName(column));
}

template <typename Derived, typename Record>
Derived CaptureFileRequestOperations<Derived, Record>::order(CaptureFileColumn column) const {
    return this->order(localizedOrdering(this->column(column)));
}

template <typename Derived, typename Record>
Derived
CaptureFileRequestOperations<Derived, Record>::order(const std::vector<CaptureFileColumn>& columns) const {
    QStringList ordering;
    for (const CaptureFileColumn column : columns) {
        ordering << this->column(column);
    }
    return this->order(ordering.join(QStringLiteral(", ")));
}

template <typename Derived, typename Record>
Derived CaptureFileRequestOperations<Derived, Record>::group(CaptureFileColumn column) const {
    return this->group(this->column(column));
}

template <typename Derived, typename Record>
Derived CaptureFileRequestOperations<Derived, Record>::sumFileSize() const {
    return this->select(QStringLiteral("SUM(%1)").arg(column(CaptureFileColumn::fileSize)));
}

template <typename Derived, typename Record>
Derived CaptureFileRequestOperations<Derived, Record>::totalFileSize() const {
    return this->select(QStringLiteral("TOTAL(%1)").arg(column(CaptureFileColumn::fileSize)));
}

template <typename Derived, typename Record>
Derived CaptureFileRequestOperations<Derived, Record>::joiningOutputFiles() const {
    return this->joining(QStringLiteral("LEFT JOIN \"outputFile\" ON \"outputFile\".\"captureFileId\" = %1")
                             .arg(column(CaptureFileColumn::id)));
}

} // namespace Keelstone
