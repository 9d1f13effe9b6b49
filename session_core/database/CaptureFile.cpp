/*
 * Implements CaptureFile, a captured file as a row of table captureFile. It maps the Columns enum
 * to column names, builds files from file-system values and metadata, derives names from the path,
 * requests the related shot and output files, and decodes and encodes rows. create needs a size
 * from ResourceValues::read before it builds a file, and updateMetadata then fills the rating, tag
 * and exposure values. fromRow reads each column by name and throws RowDecodingError for a colour
 * tag or metadata source it cannot map. qHash folds in all eleven fields that the defaulted
 * operator== compares, so equal files hash equally.
 */
#include "session_core/database/CaptureFile.h"

#include "session_core/database/OutputFile.h"
#include "session_core/database/Shot.h"

#include <QFileInfo>
#include <cmath>

namespace Keelstone {

using namespace Platform::Sql;

// column() searches this array, so a column left out here cannot be found by name.
const std::array<CaptureFileColumn, 11> CaptureFile::allColumns{
    Columns::id,          Columns::path,           Columns::fileSize,         Columns::starRating,
    Columns::colorTag,    Columns::exposureDate,   Columns::exposureAperture, Columns::exposureShutterSpeed,
    Columns::exposureISO, Columns::metadataSource, Columns::shotListID,
};

QString CaptureFile::columnName(Columns column) {
    switch (column) {
    case Columns::id:
        return QStringLiteral("id");
    case Columns::path:
        return QStringLiteral("path");
    case Columns::fileSize:
        return QStringLiteral("fileSize");
    case Columns::starRating:
        return QStringLiteral("starRating");
    case Columns::colorTag:
        return QStringLiteral("colorTag");
    case Columns::exposureDate:
        return QStringLiteral("exposureDate");
    case Columns::exposureAperture:
        return QStringLiteral("exposureAperture");
    case Columns::exposureShutterSpeed:
        return QStringLiteral("exposureShutterSpeed");
    case Columns::exposureISO:
        return QStringLiteral("exposureISO");
    case Columns::metadataSource:
        return QStringLiteral("metadataSource");
    case Columns::shotListID:
        // The stored column is spelled "shotlistId", as fromRow and the request filters read it.
        return QStringLiteral("shotlistId");
    }
    // Reached only for a value outside the enum, which falls back to id.
    return QStringLiteral("id");
}

// A linear search with exact, case-sensitive names: "shotlistId" finds shotListID, while
// "shotListID" finds nothing.
std::optional<CaptureFileColumn> CaptureFile::column(const QString& name) {
    for (const Columns column : allColumns) {
        if (columnName(column) == name) {
            return column;
        }
    }
    return std::nullopt;
}

// A missing file yields no size, which makes create refuse it; QFileInfo::size gives the size in
// bytes.
CaptureFile::ResourceValues CaptureFile::ResourceValues::read(const QString& filePath) {
    const QFileInfo info(filePath);
    if (!info.exists()) {
        return {};
    }
    return {info.size()};
}

CaptureFileRequest::CaptureFileRequest()
    : CaptureFileRequestOperations(CaptureFile::databaseTableName) {}

CaptureFile::CaptureFile(std::optional<std::int64_t> id, QString path, std::int64_t fileSize,
                         std::int64_t starRating, ColorTag colorTag, std::optional<std::int64_t> shotlistID)
    : id(id)
    , path(std::move(path))
    , fileSize(fileSize)
    , starRating(starRating)
    , colorTag(colorTag)
    , shotlistID(shotlistID) {}

std::optional<CaptureFile> CaptureFile::create(const QString& path, std::optional<std::int64_t> shotlistID,
                                               const CaptureOneMetadata& metadata,
                                               const ResourceValues& resourceValues) {
    if (!resourceValues.fileSize) {
        return std::nullopt;
    }
    // A new file has no id until it is stored, and starts at rating 0 with no tag, which
    // updateMetadata then overwrites from the metadata.
    CaptureFile file(std::nullopt, path, *resourceValues.fileSize, 0, ColorTag::none, shotlistID);
    file.updateMetadata(metadata);
    return file;
}

void CaptureFile::updateMetadata(const CaptureOneMetadata& metadata) {
    metadataSource = metadata.source;
    starRating = metadata.rating;
    colorTag = metadata.colorTag;
    exposureDate = metadata.exposureDate;
    exposureAperture = metadata.exposureAperture;
    exposureShutterSpeed = metadata.exposureShutterSpeed;
    exposureISO = metadata.exposureISO;
}

// Trailing slashes are stripped, but a lone "/" is kept: "a/b/" gives "b" and "///" gives "/". A
// name without a slash is returned whole, because lastIndexOf gives -1 and mid(0) takes
// everything; an empty path gives an empty string.
QString lastPathComponent(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    if (trimmed == QLatin1String("/")) {
        return trimmed;
    }
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

QString CaptureFile::lastPathComponent() const {
    return Keelstone::lastPathComponent(path);
}

namespace {

// The index of the extension's dot in a file name, or -1: a name's leading dot
// (a hidden file) and a trailing dot start no extension.
qsizetype extensionDot(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.b.CR3" gives 3, so filename is "a.b" and pathExtension is "CR3"; ".hidden" (dot at 0) and
    // "a." (dot last) give -1.
    if (dot <= 0 || dot == name.size() - 1) {
        return -1;
    }
    return dot;
}

} // namespace

// "DCIM/IMG_1.CR3" gives "IMG_1"; a name without an extension is returned whole.
QString CaptureFile::filename() const {
    const QString name = lastPathComponent();
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString CaptureFile::pathExtension() const {
    const QString name = lastPathComponent();
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QUrl CaptureFile::url() const {
    return QUrl::fromLocalFile(path);
}

std::optional<double> CaptureFile::shutterSpeed() const {
    if (!exposureShutterSpeed) {
        return std::nullopt;
    }
    // A stored 0.3 s gives round(3.33) = 3, and 0.004 s gives 250.
    return std::round(1.0 / *exposureShutterSpeed);
}

// The file's shotlistID is bound as a parameter rather than spliced into the filter text.
ShotRequest CaptureFile::assignedShot() const {
    return Shot::all().filter(QStringLiteral("\"shotlist\".\"id\" = ?"), {DatabaseValue(shotlistID)});
}

OutputFileRequest CaptureFile::outputFiles() const {
    return OutputFile::all().filter(QStringLiteral("\"outputFile\".\"captureFileId\" = ?"),
                                    {DatabaseValue(id)});
}

// TOTAL is used rather than SUM, so a shot with no files sums to 0.0 instead of NULL.
SelectionColumn CaptureFile::shotTotalFileSize() {
    return {QStringLiteral("TOTAL(\"captureFile\".\"fileSize\") AS \"captureFileFileSizeSum\""), {}};
}

CaptureFile CaptureFile::fromRow(const Row& row) {
    CaptureFile file;
    // The id is read first because the rowName lambda below reads it from file.
    file.id = row.get<std::optional<std::int64_t>>(u"id");
    // Names the row in decoding errors: its id, else its path.
    const auto rowName = [&] {
        return file.id ? QStringLiteral("captureFile row id %1").arg(*file.id)
                       : QStringLiteral("captureFile row '%1'")
                             .arg(row.value(u"path").as<QString>().value_or(QString()));
    };
    file.path = row.get<QString>(u"path");
    file.fileSize = row.get<std::int64_t>(u"fileSize");
    file.starRating = row.get<std::int64_t>(u"starRating");
    // The tag is read as a plain integer first, so the error can show the stored number when
    // colorTag() maps it to nothing.
    const auto tagValue = row.get<std::int64_t>(u"colorTag");
    const auto tag = Keelstone::colorTag(tagValue);
    if (!tag) {
        throw RowDecodingError(QStringLiteral("colorTag"),
                               QStringLiteral("%1: %2 is no ColorTag (0 to 7)").arg(rowName()).arg(tagValue));
    }
    file.colorTag = *tag;
    file.exposureDate = row.get<std::optional<QDateTime>>(u"exposureDate");
    file.exposureAperture = row.get<std::optional<double>>(u"exposureAperture");
    file.exposureShutterSpeed = row.get<std::optional<double>>(u"exposureShutterSpeed");
    // A NULL metadataSource leaves the field empty; only non-NULL text that names no source
    // throws.
    if (const auto sourceText = row.get<std::optional<QString>>(u"metadataSource")) {
        file.metadataSource = Keelstone::metadataSource(*sourceText);
        if (!file.metadataSource) {
            throw RowDecodingError(QStringLiteral("metadataSource"),
                                   QStringLiteral("%1: '%2' is no metadata source (xmp, eip or cos)")
                                       .arg(rowName(), *sourceText));
        }
    }
    file.exposureISO = row.get<std::optional<std::int64_t>>(u"exposureISO");
    file.shotlistID = row.get<std::optional<std::int64_t>>(u"shotlistId");
    return file;
}

void CaptureFile::encode(PersistenceContainer& container) const {
    container.set(QStringLiteral("id"), id);
    container.set(QStringLiteral("path"), path);
    container.set(QStringLiteral("fileSize"), fileSize);
    container.set(QStringLiteral("starRating"), starRating);
    container.set(QStringLiteral("colorTag"), rawValue(colorTag));
    container.set(QStringLiteral("exposureDate"), exposureDate);
    container.set(QStringLiteral("exposureAperture"), exposureAperture);
    container.set(QStringLiteral("exposureShutterSpeed"), exposureShutterSpeed);
    // An absent source is written as a default DatabaseValue; a present one is written as its
    // text, which fromRow maps back through metadataSource().
    container.set(QStringLiteral("metadataSource"),
                  metadataSource ? DatabaseValue(text(*metadataSource)) : DatabaseValue());
    container.set(QStringLiteral("exposureISO"), exposureISO);
    container.set(QStringLiteral("shotlistID"), shotlistID);
}

size_t qHash(const CaptureFile& file, size_t seed) {
    QtPrivate::QHashCombine combine;
    // Presence is hashed before the value, so an absent field and a present one add different
    // steps to the seed.
    const auto optional = [&](const auto& value) {
        seed = combine(seed, value.has_value());
        if (value) {
            seed = combine(seed, *value);
        }
    };
    optional(file.id);
    seed = combine(seed, file.path);
    seed = combine(seed, file.fileSize);
    seed = combine(seed, file.starRating);
    seed = combine(seed, rawValue(file.colorTag));
    optional(file.exposureDate);
    optional(file.exposureAperture);
    optional(file.exposureShutterSpeed);
    seed = combine(seed, file.metadataSource.has_value());
    if (file.metadataSource) {
        // The source is hashed as its enum number.
        seed = combine(seed, static_cast<int>(*file.metadataSource));
    }
    optional(file.exposureISO);
    optional(file.shotlistID);
    return seed;
}

} // namespace Keelstone
