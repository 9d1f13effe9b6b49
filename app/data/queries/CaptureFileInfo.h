#pragma once

#include "platform/sql/Row.h"
#include "session_core/database/CaptureFile.h"

#include <QString>
#include <array>
#include <optional>

namespace Tessery {

// A capture file with the names of the shot it belongs to (none for a file
// without shot). Read from rows, never written.
struct CaptureFileInfo {
    // The columns a list of these can be ordered by; each names its column.
    enum class Columns {
        path,
        fileSize,
        starRating,
        colorTag,
        shotListID,
        name,
        nickname,
    };
    static const std::array<Columns, 7> allColumns;
    // "path", ..., "shotlistId", "name", "nickname".
    static QString columnName(Columns column);
    // The column of that name (exact), or nullopt.
    static std::optional<Columns> column(const QString& name);

    Keelstone::CaptureFile captureFile;
    std::optional<QString> name;
    std::optional<QString> nickname;

    // The capture file's id.
    std::optional<std::int64_t> id() const { return captureFile.id; }
    // What a drag of the row carries: what a drag of its file does.
    QString dragText() const { return captureFile.dragText(); }

    // The capture file from the row's own columns; name and nickname are none when
    // their columns are missing or NULL.
    static CaptureFileInfo fromRow(const Platform::Sql::Row& row);

    friend bool operator==(const CaptureFileInfo&, const CaptureFileInfo&) = default;
};

size_t qHash(CaptureFileInfo::Columns column, size_t seed = 0);

} // namespace Tessery
