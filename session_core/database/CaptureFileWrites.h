#pragma once

#include "platform/sql/DatabaseValue.h"
#include "session_core/database/CaptureFile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace Platform::Sql {
class Database;
}

namespace Keelstone {

// The rows of table captureFile as the capture-folder index and the live writer read
// and write them, in the caller's transaction. Each throws the database's errors.

// The stored file at the path (relative to the capture folder), or nullopt.
std::optional<CaptureFile> captureFileAt(Platform::Sql::Database& db, const QString& path);
// Whether a file is stored at the path.
bool isCaptureFileStored(Platform::Sql::Database& db, const QString& path);
// The size of every stored file, by path.
QHash<QString, std::int64_t> storedFileSizes(Platform::Sql::Database& db);

// What a new row does when its path is stored already: the table's own clause replaces
// the stored row, ABORT fails the statement (and needs no statement journal).
enum class CaptureFileConflict { tableClause, abort };
// Every column a new row is written with, in order: all but the id, which the database
// chooses.
const QStringList& captureFileInsertColumns();
// The INSERT of one new row, its arguments in the order of captureFileInsertColumns().
QString captureFileInsertSQL(CaptureFileConflict conflict);
// The INSERT (under ABORT) of a row as it was, id and all: its arguments are the id, then
// those of captureFileInsertArguments().
QString captureFileRestoreSQL();
// The file's values in the order of captureFileInsertColumns().
std::vector<Platform::Sql::DatabaseValue> captureFileInsertArguments(const CaptureFile& file);
// Inserts the file as a new row under the table's clause and gives it the row's id.
void insertCaptureFile(Platform::Sql::Database& db, CaptureFile& file);

// Deletes the stored file at the path, if any; its outputs go with it.
void deleteCaptureFile(Platform::Sql::Database& db, const QString& path);
// Deletes the stored file with the id, if any; its outputs go with it.
void deleteCaptureFile(Platform::Sql::Database& db, std::int64_t id);
// Deletes every stored file.
void deleteAllCaptureFiles(Platform::Sql::Database& db);

// The columns a read of a file's sidecars sets (see CaptureFile::updateMetadata), in
// the order the metadata reader writes them.
const QStringList& captureFileMetadataColumns();
// Writes the file's metadata columns, and with `withSize` its size, into the row with
// its id; throws RecordNotFoundError when there is none.
void updateCaptureFileMetadata(Platform::Sql::Database& db, const CaptureFile& file, bool withSize);

} // namespace Keelstone
