/*
 * Builds the migrator that brings a document database up to the current schema: seven migrations
 * named "v1" to "v7", each a free function that runs its schema statements on the database the
 * migrator hands it. makeMigrator registers them in number order and logs each registration at
 * debug level. Only v4 needs state of the repository, the base URL, which its lambda captures by
 * copy when the migrator is made, so a later change to the repository does not reach a migrator
 * already built.
 */
#include "platform/log/Logger.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"

#include <QUuid>

// The document schema. Every statement here is part of the document format: a
// document written by another build of the application must migrate to the same
// tables, so none of them may change once released.

namespace Keelstone {

using namespace Platform::Sql;

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Keelstone"), QStringLiteral("SessionRepository"));
    return instance;
}

// Five tables and three indexes. A path inserted again into captureFile or outputFile replaces the
// old row instead of failing; a duplicate shot nickname rolls back the whole transaction, not only
// the statement. The CHECK on documentSettings allows only id 1, and its REPLACE conflict clause
// makes writing id 1 again overwrite the single settings row.
void migrateV1(Database& db) {
    db.execute(QStringLiteral(
        "CREATE TABLE shotlist (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, setList "
        "TEXT, "
        "nickname TEXT UNIQUE ON CONFLICT ROLLBACK);"
        "CREATE TABLE captureFile (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL UNIQUE ON "
        "CONFLICT "
        "REPLACE, fileSize INTEGER NOT NULL DEFAULT 0, starRating INTEGER NOT NULL DEFAULT 0, colorTag "
        "INTEGER NOT "
        "NULL DEFAULT 0, shotlistId INTEGER REFERENCES shotlist(id) ON DELETE CASCADE);"
        "CREATE INDEX index_captureFile_on_shotlistId ON captureFile(shotlistId);"
        "CREATE TABLE matchingPattern (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
        "pattern "
        "TEXT NOT NULL, isOutput BOOLEAN NOT NULL DEFAULT 0);"
        "CREATE TABLE outputFile (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL UNIQUE ON "
        "CONFLICT "
        "REPLACE, fileExists BOOLEAN NOT NULL DEFAULT 0, captureFileId INTEGER REFERENCES captureFile(id) ON "
        "DELETE "
        "CASCADE, matchingPatternId INTEGER REFERENCES matchingPattern(id) ON DELETE CASCADE);"
        "CREATE INDEX index_outputFile_on_captureFileId ON outputFile(captureFileId);"
        "CREATE INDEX index_outputFile_on_matchingPatternId ON outputFile(matchingPatternId);"
        "CREATE TABLE documentSettings (id INTEGER PRIMARY KEY ON CONFLICT REPLACE CHECK (id = 1), "
        "captureFolderPath TEXT, outputFolderPath TEXT, testFolderName TEXT, autoMetadataImport BOOLEAN NOT "
        "NULL "
        "DEFAULT 0)"));
}

void migrateV2(Database& db) {
    db.execute(QStringLiteral("ALTER TABLE matchingPattern ADD COLUMN isWizard BOOLEAN NOT NULL DEFAULT 0"));
}

// The UUID is written into the schema as the column default, so the existing row takes it; a row
// inserted later without a documentID also gets this same value. toRfc4122 yields 16 bytes, which
// become 32 hex digits inside x'...'.
void migrateV3(Database& db) {
    // Drawn once, as the migration runs; an existing settings row takes it.
    const QByteArray documentID = QUuid::createUuid().toRfc4122().toHex();
    db.execute(
        QStringLiteral("ALTER TABLE documentSettings ADD COLUMN documentID BLOB NOT NULL DEFAULT x'%1'")
            .arg(QString::fromLatin1(documentID)));
}

// The settings are read and converted while the path columns still exist; the DROP COLUMN
// statements come last because the conversion needs those columns.
void migrateV4(Database& db, const std::optional<QUrl>& baseURL) {
    db.execute(QStringLiteral("ALTER TABLE documentSettings ADD COLUMN captureFolderBookmark BLOB;"
                              "ALTER TABLE documentSettings ADD COLUMN outputFolderBookmark BLOB"));
    if (baseURL) {
        DocumentSettings settings = DocumentSettings::find(db, std::nullopt);
        settings.migratePathsToBookmarks(*baseURL, db);
        logger().info("Finished bookmark conversion, saving database.");
        // Only the two bookmark columns: the row keeps its other values.
        db.execute(
            QStringLiteral("UPDATE documentSettings SET captureFolderBookmark = ?, outputFolderBookmark = ?"),
            {settings.captureFolderBookmark, settings.outputFolderBookmark});
    }
    db.execute(QStringLiteral("ALTER TABLE documentSettings DROP COLUMN captureFolderPath;"
                              "ALTER TABLE documentSettings DROP COLUMN outputFolderPath"));
}

void migrateV5(Database& db) {
    // All nullable with no default: files already stored get NULL for each exposure value and the
    // metadata source.
    db.execute(QStringLiteral("ALTER TABLE captureFile ADD COLUMN exposureDate DATETIME;"
                              "ALTER TABLE captureFile ADD COLUMN exposureAperture DOUBLE;"
                              "ALTER TABLE captureFile ADD COLUMN exposureShutterSpeed DOUBLE;"
                              "ALTER TABLE captureFile ADD COLUMN exposureISO INTEGER;"
                              "ALTER TABLE captureFile ADD COLUMN metadataSource TEXT"));
}

void migrateV6(Database& db) {
    db.execute(
        QStringLiteral("ALTER TABLE documentSettings ADD COLUMN sidebarNestingMode INTEGER;"
                       "CREATE TABLE sidebarGroupState (id INTEGER PRIMARY KEY AUTOINCREMENT, groupPath TEXT "
                       "NOT NULL, state BOOLEAN NOT NULL, mode INTEGER)"));
}

void migrateV7(Database& db) {
    // Existing shots start with status 0.
    db.execute(QStringLiteral("ALTER TABLE shotlist ADD COLUMN status INTEGER NOT NULL DEFAULT 0"));
    // LEFT JOIN keeps shots without capture files: count over the NULL shotlistId gives fileCount
    // 0, and sum over no values gives fileSize NULL, not 0.
    db.execute(QStringLiteral("CREATE VIEW shotlistOverview AS SELECT \n"
                              "\tshotlist.*,\n"
                              "\tcount(captureFile.shotlistId) as \"fileCount\",\n"
                              "\tsum(captureFile.fileSize) as \"fileSize\"\n"
                              "FROM shotlist\n"
                              "LEFT JOIN captureFile on captureFile.shotlistId = shotlist.id\n"
                              "GROUP BY shotlist.id"));
    // Every count reads shotlistOverview; droppedCount takes statuses at or above 1024, the others
    // only statuses below it, with shotTotal covering all of those and the next four the exact
    // values 0, 1, 2 and 4.
    db.execute(QStringLiteral(
        "CREATE VIEW shotlistCounts AS SELECT \n"
        "\t(SELECT count(*) FROM shotlistOverview WHERE status < 1024) as \"shotTotal\",\n"
        "\t(SELECT count(*) FROM shotlistOverview WHERE status = 0 AND status < 1024) as \"notShotCount\",\n"
        "\t(SELECT count(*) FROM shotlistOverview WHERE status = 1 AND status < 1024) as \"shotCount\",\n"
        "\t(SELECT count(*) FROM shotlistOverview WHERE status = 2 AND status < 1024) as "
        "\"inProgressCount\",\n"
        "\t(SELECT count(*) FROM shotlistOverview WHERE status = 4 AND status < 1024) as "
        "\"completedCount\",\n"
        "\t(SELECT count(*) FROM shotlistOverview WHERE status >= 1024) as \"droppedCount\""));
}

} // namespace

DatabaseMigrator SessionRepository::makeMigrator() const {
    DatabaseMigrator migrator;
    static constexpr const char* messages[] = {"Registering v1 Migration.", "Registering v2 Migration.",
                                               "Registering v3 Migration.", "Registering v4 Migration.",
                                               "Registering v5 Migration.", "Registering v6 Migration.",
                                               "Registering v7 Migration."};
    // `number` must lie between 1 and 7 to index `messages`: add(3, …) logs messages[2] and
    // registers the migration under the name "v3".
    const auto add = [&](int number, DatabaseMigrator::Migration migration) {
        logger().debug(messages[number - 1]);
        migrator.registerMigration(QStringLiteral("v%1").arg(number), std::move(migration));
    };
    add(1, &migrateV1);
    add(2, &migrateV2);
    add(3, &migrateV3);
    add(4, [baseURL = m_baseURL](Database& db) { migrateV4(db, baseURL); });
    add(5, &migrateV5);
    add(6, &migrateV6);
    add(7, &migrateV7);
    return migrator;
}

} // namespace Keelstone
