#pragma once

#include "platform/sql/Record.h"
#include "session_core/database/QueryRequest.h"
#include "session_core/database/ShotStatus.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace Keelstone {

class CaptureFileRequest;
class OutputFileRequest;
struct Shot;

// A request of shots.
class ShotRequest : public QueryRequest<ShotRequest, Shot> {
public:
    ShotRequest();

    // By nickname, then name, under the localized standard comparison; shots
    // without nickname (NULL) first. The order in which shots claim capture files.
    ShotRequest orderByName() const;

    // Adds per-shot aggregates over the shots' capture files (such as
    // CaptureFile::shotTotalFileSize()): joins the capture files optionally and
    // groups by shot.
    ShotRequest annotatedWithCaptureFiles(const std::vector<SelectionColumn>& aggregates) const;
};

// One planned photograph: a row of table shotlist.
struct Shot {
    static inline const QString databaseTableName = QStringLiteral("shotlist");

    // Column names for requests.
    struct Columns {
        static inline const QString name = QStringLiteral("name");
        static inline const QString nickname = QStringLiteral("nickname");
        static inline const QString setList = QStringLiteral("setList");
        static inline const QString status = QStringLiteral("status");
    };

    std::optional<std::int64_t> id;
    QString name;
    std::optional<QString> setList;
    std::optional<QString> nickname;
    ShotStatus status;

    Shot() = default;
    // A new shot is not shot.
    Shot(std::optional<std::int64_t> id, QString name, std::optional<QString> nickname = std::nullopt,
         std::optional<QString> setList = std::nullopt);

    // The nickname when there is one, else the name.
    QString displayName() const { return nickname ? *nickname : name; }

    bool dropped() const { return status.contains(ShotStatus::dropped()); }
    // Sets or clears the dropped flag; the status underneath stays.
    void setDropped(bool dropped);

    const std::optional<QString>& trimmingSetList() const { return setList; }
    // Stores the set list without the "/" at its start and end (inner ones stay).
    void setTrimmingSetList(const std::optional<QString>& value);

    static ShotRequest all() { return {}; }

    // The shot's capture files, and the output files of those (for stored shots).
    CaptureFileRequest captureFiles() const;
    OutputFileRequest outputFiles() const;

    // Works the status out from the shot's capture files, the document's output
    // patterns and the shot's existing outputs, keeps the dropped flag, and writes
    // the status column of the shot's row (no other column; a shot without a row
    // is not stored again). Returns whether a row was updated. Throws the database's
    // error; this value then holds the new status while the row may not.
    bool updateStatus(Platform::Sql::Database& db);

    static Shot fromRow(const Platform::Sql::Row& row);
    void encode(Platform::Sql::PersistenceContainer& container) const;

    friend bool operator==(const Shot&, const Shot&) = default;
};

size_t qHash(const Shot& shot, size_t seed = 0);

} // namespace Keelstone
