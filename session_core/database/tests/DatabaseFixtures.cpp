/*
 * Shared helpers for the session database tests: they open a document queue with the repository's
 * configuration, prepare an in-memory one, drive the sqlite3 command-line tool, produce a version
 * 3 schema script, and flatten a query's first column into strings. preparedDocument builds on
 * openDocument with its default in-memory path, so each call yields a separate, fresh database.
 * The schema script is meant to run on a queue from openDocument that has not been prepared, so
 * the tables look as an older document would before migration.
 */
#include "session_core/database/tests/DatabaseFixtures.h"

#include "session_core/database/SessionRepository.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace KeelstoneTesting {

using namespace Platform::Sql;

std::unique_ptr<DatabaseQueue> openDocument(const QString& path) {
    return std::make_unique<DatabaseQueue>(path, Keelstone::SessionRepository::configuration());
}

// Runs the repository's prepare step on the new queue before handing it over; the repository is a
// temporary, and the queue stays owned by the returned pointer.
std::unique_ptr<DatabaseQueue> preparedDocument() {
    auto queue = openDocument();
    Keelstone::SessionRepository(*queue).prepare();
    return queue;
}

// Feeds the SQL on standard input, and closing the write channel gives sqlite3 its end of input so
// it can exit. The checks are EXPECT rather than ASSERT, so on a timeout or a non-zero exit the
// test is marked failed but the function still returns whatever output was read, with standard
// error attached to the failure message.
QString sqliteCli(const QString& path, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
    process.write(sql.toUtf8());
    process.closeWriteChannel();
    // Waits up to 30000 ms, that is 30 seconds, for the tool to exit.
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The ALTER TABLE statements must come after the CREATE statements because they extend tables
// created above; the last insert fills the migrations table with the identifiers of the first
// three migrations.
QString version3Schema() {
    return QStringLiteral(
        "CREATE TABLE grdb_migrations (identifier TEXT NOT NULL PRIMARY KEY);\n"
        "CREATE TABLE shotlist (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, setList "
        "TEXT, "
        "nickname TEXT UNIQUE ON CONFLICT ROLLBACK);\n"
        "CREATE TABLE captureFile (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL UNIQUE ON "
        "CONFLICT "
        "REPLACE, fileSize INTEGER NOT NULL DEFAULT 0, starRating INTEGER NOT NULL DEFAULT 0, colorTag "
        "INTEGER NOT "
        "NULL DEFAULT 0, shotlistId INTEGER REFERENCES shotlist(id) ON DELETE CASCADE);\n"
        "CREATE INDEX index_captureFile_on_shotlistId ON captureFile(shotlistId);\n"
        "CREATE TABLE matchingPattern (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
        "pattern "
        "TEXT NOT NULL, isOutput BOOLEAN NOT NULL DEFAULT 0);\n"
        "CREATE TABLE outputFile (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL UNIQUE ON "
        "CONFLICT "
        "REPLACE, fileExists BOOLEAN NOT NULL DEFAULT 0, captureFileId INTEGER REFERENCES captureFile(id) ON "
        "DELETE "
        "CASCADE, matchingPatternId INTEGER REFERENCES matchingPattern(id) ON DELETE CASCADE);\n"
        "CREATE INDEX index_outputFile_on_captureFileId ON outputFile(captureFileId);\n"
        "CREATE INDEX index_outputFile_on_matchingPatternId ON outputFile(matchingPatternId);\n"
        "CREATE TABLE documentSettings (id INTEGER PRIMARY KEY ON CONFLICT REPLACE CHECK (id = 1), "
        "captureFolderPath TEXT, outputFolderPath TEXT, testFolderName TEXT, autoMetadataImport BOOLEAN NOT "
        "NULL "
        "DEFAULT 0);\n"
        "ALTER TABLE matchingPattern ADD COLUMN isWizard BOOLEAN NOT NULL DEFAULT 0;\n"
        "ALTER TABLE documentSettings ADD COLUMN documentID BLOB NOT NULL DEFAULT "
        "x'00112233445566778899AABBCCDDEEFF';\n"
        "INSERT INTO grdb_migrations VALUES ('v1'), ('v2'), ('v3');\n");
}

// Reads inside a read transaction and keeps only the first column of each row. Integers are
// printed in decimal and anything else is converted to a string; a value that gives no string
// becomes the text NULL, so a NULL cell and the string 'NULL' look alike.
QStringList column(DatabaseQueue& queue, const QString& sql) {
    return queue.read([&](Database& db) {
        QStringList values;
        for (const Row& row : db.fetchAll(sql)) {
            const DatabaseValue& value = row.value(0);
            if (const auto integer = std::get_if<std::int64_t>(&value.storage())) {
                values << QString::number(*integer);
            } else {
                values << value.as<QString>().value_or(QStringLiteral("NULL"));
            }
        }
        return values;
    });
}

} // namespace KeelstoneTesting
