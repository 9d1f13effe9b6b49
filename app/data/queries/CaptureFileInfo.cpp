/*
 * Maps the columns a capture file list can be ordered by to and from their SQL names, and reads a
 * row into a capture file plus its shot's names.
 */
#include "app/data/queries/CaptureFileInfo.h"

#include <QHashFunctions>

namespace Tessery {

const std::array<CaptureFileInfo::Columns, 7> CaptureFileInfo::allColumns{
    Columns::path,       Columns::fileSize, Columns::starRating, Columns::colorTag,
    Columns::shotListID, Columns::name,     Columns::nickname};

QString CaptureFileInfo::columnName(Columns column) {
    switch (column) {
    case Columns::path:
        return QStringLiteral("path");
    case Columns::fileSize:
        return QStringLiteral("fileSize");
    case Columns::starRating:
        return QStringLiteral("starRating");
    case Columns::colorTag:
        return QStringLiteral("colorTag");
    case Columns::shotListID:
        // The SQL column is spelled shotlistId, unlike the enum value.
        return QStringLiteral("shotlistId");
    case Columns::name:
        return QStringLiteral("name");
    case Columns::nickname:
        return QStringLiteral("nickname");
    }
    // Reached only for a value outside the seven columns.
    return {};
}

// A linear, case-sensitive search over allColumns: "path" finds path, while "Path" gives nullopt.
std::optional<CaptureFileInfo::Columns> CaptureFileInfo::column(const QString& name) {
    for (const Columns column : allColumns) {
        if (columnName(column) == name) {
            return column;
        }
    }
    return std::nullopt;
}

CaptureFileInfo CaptureFileInfo::fromRow(const Platform::Sql::Row& row) {
    return {Keelstone::CaptureFile::fromRow(row), row.get<std::optional<QString>>(QStringLiteral("name")),
            row.get<std::optional<QString>>(QStringLiteral("nickname"))};
}

size_t qHash(CaptureFileInfo::Columns column, size_t seed) {
    // Hashes by column name, so equal columns hash equal under the same seed.
    return ::qHash(CaptureFileInfo::columnName(column), seed);
}

} // namespace Tessery
