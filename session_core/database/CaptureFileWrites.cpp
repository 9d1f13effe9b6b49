/*
 * Reads and writes rows of table captureFile through a database the caller passes in. The insert,
 * restore and argument helpers all take their column order from captureFileInsertColumns(), so
 * each statement's placeholders and the argument vector built for it line up position by position,
 * and a column added there changes all three together. Metadata updates write only a named set of
 * columns into the row with the file's id.
 */
#include "session_core/database/CaptureFileWrites.h"

#include "platform/sql/Database.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"

#include <QSet>

namespace Keelstone {

std::optional<CaptureFile> captureFileAt(Platform::Sql::Database& db, const QString& path) {
    return CaptureFile::all().filter(QStringLiteral("path = ?"), {path}).fetchOne(db);
}

// Selects a constant with LIMIT 1, so no row is decoded into a CaptureFile and the lookup stops at
// the first match.
bool isCaptureFileStored(Platform::Sql::Database& db, const QString& path) {
    return db.fetchOne(QStringLiteral("SELECT 1 FROM captureFile WHERE path = ? LIMIT 1"), {path})
        .has_value();
}

// One query over the whole table; if two rows share a path, the row read later replaces the
// earlier one in the hash.
QHash<QString, std::int64_t> storedFileSizes(Platform::Sql::Database& db) {
    QHash<QString, std::int64_t> sizes;
    for (const Platform::Sql::Row& row :
         db.fetchAll(QStringLiteral("SELECT path, fileSize FROM captureFile"))) {
        sizes.insert(row.get<QString>(u"path"), row.get<std::int64_t>(u"fileSize"));
    }
    return sizes;
}

const QStringList& captureFileInsertColumns() {
    static const QStringList columns{QStringLiteral("path"),
                                     QStringLiteral("fileSize"),
                                     QStringLiteral("starRating"),
                                     QStringLiteral("colorTag"),
                                     QStringLiteral("exposureDate"),
                                     QStringLiteral("exposureAperture"),
                                     QStringLiteral("exposureShutterSpeed"),
                                     QStringLiteral("metadataSource"),
                                     QStringLiteral("exposureISO"),
                                     QStringLiteral("shotlistId")};
    return columns;
}

// With the ten insert columns this gives "INSERT INTO captureFile (path, fileSize, ...) VALUES (?,
// ?, ...)" with ten placeholders; plain INSERT leaves a conflict to the table's own clause, while
// abort spells out OR ABORT.
QString captureFileInsertSQL(CaptureFileConflict conflict) {
    const QStringList& columns = captureFileInsertColumns();
    const QString columnList = columns.join(QStringLiteral(", "));
    const QString parameters = QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    return QStringLiteral("%1 INTO captureFile (%2) VALUES (%3)")
        .arg(conflict == CaptureFileConflict::abort ? QStringLiteral("INSERT OR ABORT")
                                                    : QStringLiteral("INSERT"),
             columnList, parameters);
}

// The id column comes first, so this statement takes eleven arguments: the row's id, then the ten
// of captureFileInsertArguments().
QString captureFileRestoreSQL() {
    const QStringList& columns = captureFileInsertColumns();
    return QStringLiteral("INSERT OR ABORT INTO captureFile (id, %1) VALUES (?, %2)")
        .arg(columns.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

// Encodes the whole file once, then picks values column by column; a column the encoding lacks
// gets a default-constructed DatabaseValue, so the vector has exactly one entry per insert column.
std::vector<Platform::Sql::DatabaseValue> captureFileInsertArguments(const CaptureFile& file) {
    const Platform::Sql::PersistenceContainer values = Platform::Sql::encodedValues(file);
    std::vector<Platform::Sql::DatabaseValue> arguments;
    for (const QString& column : captureFileInsertColumns()) {
        arguments.push_back(values.value(column).value_or(Platform::Sql::DatabaseValue()));
    }
    return arguments;
}

void insertCaptureFile(Platform::Sql::Database& db, CaptureFile& file) {
    // Built once and reused, so the cached statement is looked up by the same text on every call.
    static const QString sql = captureFileInsertSQL(CaptureFileConflict::tableClause);
    db.cachedStatement(sql).execute(Platform::Sql::StatementArguments(captureFileInsertArguments(file)));
    // Read right after the execute on the same connection, so the id is that of the row just
    // inserted.
    file.id = db.lastInsertedRowID();
}

void deleteCaptureFile(Platform::Sql::Database& db, const QString& path) {
    db.cachedStatement(QStringLiteral("DELETE FROM captureFile WHERE path = ?")).execute({path});
}

void deleteCaptureFile(Platform::Sql::Database& db, std::int64_t id) {
    db.execute(QStringLiteral("DELETE FROM captureFile WHERE id = ?"), {id});
}

void deleteAllCaptureFiles(Platform::Sql::Database& db) {
    db.execute(QStringLiteral("DELETE FROM captureFile"));
}

const QStringList& captureFileMetadataColumns() {
    static const QStringList columns{
        QStringLiteral("starRating"),           QStringLiteral("colorTag"),
        QStringLiteral("exposureDate"),         QStringLiteral("exposureAperture"),
        QStringLiteral("exposureShutterSpeed"), QStringLiteral("metadataSource"),
        QStringLiteral("exposureISO")};
    return columns;
}

void updateCaptureFileMetadata(Platform::Sql::Database& db, const CaptureFile& file, bool withSize) {
    // Only these columns are written, so the path, id and other columns of the row keep their
    // stored values.
    QSet<QString> columns(captureFileMetadataColumns().begin(), captureFileMetadataColumns().end());
    if (withSize) {
        columns << QStringLiteral("fileSize");
    }
    Platform::Sql::update(db, file, columns);
}

} // namespace Keelstone
