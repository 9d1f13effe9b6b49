// Shotlists this version must not open as if they were its own: a newer version's,
// which a save would write back without what that version keeps, and damaged ones,
// which would open as an empty window.
#include "app/data/editing/PatternEditing.h"
#include "app/document/SessionWorker.h"
#include "app/document/ShotlistDocument.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/WorkingCopy.h"
#include "app/document/tests/DocumentFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <span>

namespace {

using namespace DocumentTesting;
using Tessery::ShotlistDocumentError;

// A change made to a saved shotlist, and how opening the changed copy is refused.
struct Refusal {
    // Used both as the SCOPED_TRACE label and as the copy's file name, so names in one list must
    // differ: QFile::copy will not overwrite an existing file, and the ASSERT on the copy would
    // then stop the run.
    const char* name;
    QString sql;
    ShotlistDocumentError::Kind kind;
    // Compared exactly with failureReason(), so the typographic apostrophe, the final full stop
    // and the order of the names all matter.
    QString reason;
};

// Each case's change, made to a copy of `source` in `folder`, has the copy refused as
// the case says, left as it was, with no document opened and no working copy left.
void expectEachRefused(Platform::DocumentController& controller, const QTemporaryDir& folder,
                       const QString& source, std::span<const Refusal> cases) {
    // Taken once, before any case, and compared after the last one, so no refused open may leave a
    // working copy behind.
    const QStringList copiesBefore = QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files);
    for (const Refusal& example : cases) {
        SCOPED_TRACE(example.name);
        const QString path = folder.filePath(QString::fromLatin1(example.name) + QStringLiteral(".shotlist"));
        // ASSERT_TRUE in a void function returns from it, so a failed copy ends the remaining
        // cases too.
        ASSERT_TRUE(QFile::copy(source, path));
        sqliteCli(path, example.sql);
        // Read after the change and before the open, so the comparison below checks only what
        // opening did to the file.
        const QByteArray before = readFile(path);
        try {
            controller.openDocument(path);
            // Non-fatal, so the checks below still run; a document that did open stays registered
            // and also fails the documents() check.
            ADD_FAILURE() << "opened";
        } catch (const ShotlistDocumentError& error) {
            EXPECT_EQ(error.kind(), example.kind);
            EXPECT_EQ(error.failureReason(), example.reason);
            // The description is only required to exist; its wording is not pinned down.
            EXPECT_FALSE(error.description().isEmpty());
        }
        EXPECT_TRUE(controller.documents().empty());
        // Byte-for-byte equality: a refusal must come before any migration or other write to the
        // file.
        EXPECT_EQ(readFile(path), before);
    }
    EXPECT_EQ(QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files), copiesBefore);
}

// A spelling of a saved shotlist's statements that another build, version or careful
// tool may write, and which means what this version writes.
struct Spelling {
    const char* name;
    QString sql;
};

// Each case's change, made to a copy of `source` in `folder`, opens.
void expectEachOpens(Platform::DocumentController& controller, const QTemporaryDir& folder,
                     const QString& source, std::span<const Spelling> cases) {
    // These cases carry no kind or reason, because each one must open.
    for (const Spelling& example : cases) {
        SCOPED_TRACE(example.name);
        const QString path = folder.filePath(QString::fromLatin1(example.name) + QStringLiteral(".shotlist"));
        ASSERT_TRUE(QFile::copy(source, path));
        sqliteCli(path, example.sql);
        try {
            Platform::Document* document = controller.openDocument(path);
            ASSERT_NE(document, nullptr);
            // Discarding keeps the controller empty, so each case starts as the first did; without
            // it the next refused list's empty-documents check would fail.
            controller.discard(*document);
        } catch (const ShotlistDocumentError& error) {
            // The reason is printed so a failing spelling shows which part was taken as foreign.
            ADD_FAILURE() << "refused: " << error.failureReason().toStdString();
        }
    }
}

// The statement of `name` in `path` with `from` replaced by `to`, written in place
// (the table's rows stay as they are stored).
QString respelt(const QString& path, const QString& name, const QString& from, const QString& to) {
    // The stored CREATE text of the table; trimmed() drops the line ending of the CLI's output so
    // it does not end up inside the rewritten statement.
    const QString sql =
        sqliteCli(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1';").arg(name))
            .trimmed();
    // EXPECT rather than ASSERT because the function returns a value; if `from` is absent, the
    // statement comes back unchanged, and this flags a case that would otherwise test nothing.
    EXPECT_TRUE(sql.contains(from)) << sql.toStdString();
    QString changed = sql;
    changed.replace(from, to);
    // Single quotes are doubled so the statement can sit inside the SQL string literal below; for
    // example, DEFAULT x'AB' becomes DEFAULT x''AB''.
    changed.replace(QLatin1Char('\''), QStringLiteral("''"));
    // With writable_schema on, the UPDATE rewrites only the text in sqlite_master, so the table is
    // never rebuilt; it is turned off again in the same script.
    return QStringLiteral(
               "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = '%1' WHERE name = '%2'; "
               "PRAGMA writable_schema = OFF;")
        .arg(changed, name);
}

// Saves a new document with a shot and an output pattern added in the settings at
// `path`; the name of the pattern's view, outputCount_<id>.
QString saveWithOutputPattern(Platform::DocumentController& controller, const QString& path) {
    auto* document = newSeededDocument(controller);
    finish(shotlist(document).worker()->addShot());
    // The pattern is inserted through the worker's database queue, on the same connection the
    // document uses, before the save.
    shotlist(document).worker()->dbQueue().write(
        [](Platform::Sql::Database& db) { Tessery::PatternEditing::insertNewPattern(db); });
    controller.saveAs(*document, path);
    // Discarded so the controller holds no document when the cases start; expectEachRefused checks
    // that the list is empty after each refusal.
    controller.discard(*document);
    // Returns whatever the LIKE query prints; callers assert that it starts with outputCount_
    // before using it as a view name.
    return sqliteCli(path, QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'outputCount%';"));
}

TEST(ShotlistSchema, ANewerOrIncompleteShotlistIsRefusedAndLeftAsItWas) {
    // The temporary folder holds the source and every case's copy, and is removed when the test
    // ends.
    QTemporaryDir folder;
    SharedController controller;
    const QString source = folder.filePath(QStringLiteral("Source.shotlist"));
    {
        auto* document = newSeededDocument(*controller);
        finish(shotlist(document).worker()->addShot());
        controller->saveAs(*document, source);
        controller->discard(*document);
    }
    // Reasons list the names they found in alphabetical order, not in the order of the change:
    // dropping outputFile and then matchingPattern reports "matchingPattern, outputFile", and a
    // column is named as table.column.
    const Refusal cases[] = {
        {"unknown migration", QStringLiteral("INSERT INTO grdb_migrations VALUES ('v98'), ('v99');"),
         ShotlistDocumentError::Kind::newerVersion,
         QStringLiteral("Its format has changes this version doesn’t know: v98, v99.")},
        {"extra table", QStringLiteral("CREATE TABLE shotNote (id INTEGER PRIMARY KEY, note TEXT);"),
         ShotlistDocumentError::Kind::newerVersion,
         QStringLiteral("It holds parts this version doesn’t know: shotNote.")},
        {"extra view", QStringLiteral("CREATE VIEW shotNames AS SELECT name FROM shotlist;"),
         ShotlistDocumentError::Kind::newerVersion,
         QStringLiteral("It holds parts this version doesn’t know: shotNames.")},
        {"extra column", QStringLiteral("ALTER TABLE shotlist ADD COLUMN rating INTEGER;"),
         ShotlistDocumentError::Kind::newerVersion,
         QStringLiteral("It holds parts this version doesn’t know: shotlist.rating.")},
        {"extra table and column",
         QStringLiteral("CREATE TABLE shotNote (id INTEGER PRIMARY KEY, note TEXT); "
                        "ALTER TABLE outputFile ADD COLUMN checksum TEXT;"),
         ShotlistDocumentError::Kind::newerVersion,
         QStringLiteral("It holds parts this version doesn’t know: outputFile.checksum, shotNote.")},
        {"missing tables", QStringLiteral("DROP TABLE outputFile; DROP TABLE matchingPattern;"),
         ShotlistDocumentError::Kind::incomplete,
         QStringLiteral("Parts of the shotlist are missing: matchingPattern, outputFile.")},
        {"missing view", QStringLiteral("DROP VIEW shotlistCounts;"), ShotlistDocumentError::Kind::incomplete,
         QStringLiteral("Parts of the shotlist are missing: shotlistCounts.")},
        {"missing column", QStringLiteral("ALTER TABLE documentSettings DROP COLUMN testFolderName;"),
         ShotlistDocumentError::Kind::incomplete,
         QStringLiteral("Parts of the shotlist are missing: documentSettings.testFolderName.")},
    };
    // Every case starts from a fresh copy of the same source, so the changes never build on one
    // another.
    expectEachRefused(*controller, folder, source, cases);
}

// SQLite runs a document's triggers inside the application on every write, and the
// statements of its views and indexes as they are read or written: a trigger deleting
// shots as the first file arrived made them vanish. A document is refused, before
// anything writes to it, unless each of them is the very statement this version makes;
// the view an added output pattern has is one of them.
TEST(ShotlistSchema, ADocumentCarryingSqlThisVersionDoesNotMakeIsRefusedBeforeAnythingRuns) {
    QTemporaryDir folder;
    SharedController controller;
    const QString source = folder.filePath(QStringLiteral("Source.shotlist"));
    // The view's name is needed in two places: in the SQL that replaces it and in the reason
    // expected for it.
    const QString view = saveWithOutputPattern(*controller, source);
    ASSERT_TRUE(view.startsWith(QStringLiteral("outputCount_")));
    const auto foreign = ShotlistDocumentError::Kind::foreignCode;
    const auto newer = ShotlistDocumentError::Kind::newerVersion;
    // The check goes by an object's type and name together with its whole statement. A sqlite_
    // prefix exempts nothing, a trigger that takes an index's name is reported as a trigger, and a
    // type stored as "Trigger" is echoed as stored. When a newer migration is also present, the
    // newer-version refusal is the one reported.
    const Refusal cases[] = {
        {"trigger deleting shots",
         QStringLiteral(
             "CREATE TRIGGER purge AFTER INSERT ON captureFile BEGIN DELETE FROM shotlist WHERE id IS "
             "NOT NEW.shotlistId; END;"),
         foreign, QStringLiteral("It holds SQL this version doesn’t make: trigger purge.")},
        {"trigger growing the file",
         QStringLiteral("CREATE TRIGGER grow AFTER INSERT ON captureFile BEGIN INSERT INTO sidebarGroupState "
                        "(groupPath, state) VALUES (hex(zeroblob(20000000)), 0); END;"),
         foreign, QStringLiteral("It holds SQL this version doesn’t make: trigger grow.")},
        {"trigger on the migrations' bookkeeping",
         QStringLiteral("CREATE TRIGGER quiet BEFORE INSERT ON grdb_migrations BEGIN SELECT 1; END;"),
         foreign, QStringLiteral("It holds SQL this version doesn’t make: trigger quiet.")},
        {"trigger under SQLite's own prefix",
         QStringLiteral(
             "PRAGMA writable_schema = ON; INSERT INTO sqlite_master VALUES ('trigger', "
             "'sqlite_hidden', 'shotlist', 0, 'CREATE TRIGGER sqlite_hidden AFTER UPDATE ON shotlist "
             "BEGIN DELETE FROM captureFile; END'); PRAGMA writable_schema = OFF;"),
         foreign, QStringLiteral("It holds SQL this version doesn’t make: trigger sqlite_hidden.")},
        {"overview view changed",
         QStringLiteral("DROP VIEW shotlistCounts; CREATE VIEW shotlistCounts AS SELECT 0 AS shotTotal, 0 AS "
                        "notShotCount, 0 AS shotCount, 0 AS inProgressCount, 0 AS completedCount, 0 AS "
                        "droppedCount;"),
         foreign, QStringLiteral("It holds SQL this version doesn’t make: view shotlistCounts.")},
        {"output-count view changed",
         QStringLiteral(
             "DROP VIEW %1; CREATE VIEW %1 AS SELECT id AS shotlistId, randomblob(1000) AS %1 FROM "
             "shotlist;")
             .arg(view),
         foreign, QStringLiteral("It holds SQL this version doesn’t make: view %1.").arg(view)},
        {"output-count view counting another pattern's files",
         QStringLiteral(
             "CREATE VIEW \"outputCount_99\"(\"shotlistId\", \"outputCount_99\") AS SELECT "
             "captureFile.shotlistId, count(*) FROM outputFile JOIN captureFile on captureFileId == "
             "captureFile.id WHERE matchingPatternId == 1 AND fileExists == 1 GROUP BY "
             "captureFile.shotlistId;"),
         foreign, QStringLiteral("It holds SQL this version doesn’t make: view outputCount_99.")},
        {"index on an expression under a known name",
         QStringLiteral(
             "DROP INDEX index_captureFile_on_shotlistId; CREATE INDEX index_captureFile_on_shotlistId "
             "ON captureFile(shotlistId, length(path));"),
         foreign,
         QStringLiteral("It holds SQL this version doesn’t make: index index_captureFile_on_shotlistId.")},
        {"index of another name", QStringLiteral("CREATE INDEX byRating ON captureFile(starRating);"),
         foreign, QStringLiteral("It holds SQL this version doesn’t make: index byRating.")},
        {"trigger sharing an index's name",
         QStringLiteral(
             "DROP INDEX index_captureFile_on_shotlistId; CREATE TRIGGER "
             "index_captureFile_on_shotlistId AFTER INSERT ON captureFile BEGIN DELETE FROM shotlist "
             "WHERE id IS NOT NEW.shotlistId; END; CREATE INDEX index_captureFile_on_shotlistId ON "
             "captureFile(shotlistId);"),
         foreign,
         QStringLiteral("It holds SQL this version doesn’t make: trigger index_captureFile_on_shotlistId.")},
        {"trigger of a type spelt otherwise",
         QStringLiteral("PRAGMA writable_schema = ON; INSERT INTO sqlite_master VALUES ('Trigger', 'wipe', "
                        "'shotlist', 0, 'CREATE TRIGGER wipe AFTER UPDATE ON shotlist BEGIN DELETE FROM "
                        "captureFile; END'); PRAGMA writable_schema = OFF;"),
         foreign, QStringLiteral("It holds SQL this version doesn’t make: Trigger wipe.")},
        // SQLite itself refuses to read it.
        {"trigger listed as a table",
         QStringLiteral("PRAGMA writable_schema = ON; INSERT INTO sqlite_master VALUES ('table', 'wipe', "
                        "'shotlist', 0, 'cReAtE /* a table */ TRIGGER wipe AFTER UPDATE ON shotlist BEGIN "
                        "DELETE FROM captureFile; END'); PRAGMA writable_schema = OFF;"),
         ShotlistDocumentError::Kind::notAShotlist, QStringLiteral("malformed database schema (wipe)")},
        {"trigger beside a newer version's migration",
         QStringLiteral("INSERT INTO grdb_migrations VALUES ('v99'); CREATE TRIGGER purge AFTER INSERT ON "
                        "captureFile BEGIN DELETE FROM shotlist; END;"),
         newer, QStringLiteral("Its format has changes this version doesn’t know: v99.")},
    };
    // A trigger is refused before the open runs anything that could fire it, which the unchanged
    // bytes checked in expectEachRefused bear out.
    expectEachRefused(*controller, folder, source, cases);
}

// Documents written elsewhere quote every name their statements give, where this
// version quotes none in its indexes and all in an output pattern's view: the same
// statements, which open.
TEST(ShotlistSchema, ADocumentWhoseStatementsQuoteNamesOtherwiseOpens) {
    QTemporaryDir folder;
    SharedController controller;
    const QString path = folder.filePath(QStringLiteral("Elsewhere.shotlist"));
    const QString view = saveWithOutputPattern(*controller, path);
    ASSERT_TRUE(view.startsWith(QStringLiteral("outputCount_")));
    // The text after the first underscore: for outputCount_5 this gives 5, the id the view's WHERE
    // clause compares matchingPatternId against.
    const QString id = view.section(u'_', 1);
    // Rewrites the three indexes with every name quoted, and the view with bare names and a column
    // list, still counting the same pattern's files, so only the spelling differs from what was
    // saved.
    sqliteCli(path,
              QStringLiteral(
                  "DROP INDEX index_captureFile_on_shotlistId; DROP INDEX index_outputFile_on_captureFileId; "
                  "DROP INDEX index_outputFile_on_matchingPatternId; "
                  "CREATE INDEX \"index_captureFile_on_shotlistId\" ON \"captureFile\"(\"shotlistId\"); "
                  "CREATE INDEX \"index_outputFile_on_captureFileId\" ON \"outputFile\"(\"captureFileId\"); "
                  "CREATE INDEX \"index_outputFile_on_matchingPatternId\" ON "
                  "\"outputFile\"(\"matchingPatternId\"); "
                  "DROP VIEW %1; CREATE VIEW %1(shotlistId, %1) AS SELECT captureFile.shotlistId, count(*) "
                  "FROM outputFile JOIN captureFile on captureFileId == captureFile.id WHERE "
                  "matchingPatternId == %2 AND fileExists == 1 GROUP BY captureFile.shotlistId;")
                  .arg(view, id));
    try {
        // EXPECT inside the try: a thrown refusal skips it and is reported by the catch instead.
        EXPECT_NE(controller->openDocument(path), nullptr);
    } catch (const ShotlistDocumentError& error) {
        ADD_FAILURE() << "refused: " << error.failureReason().toStdString();
    }
}

// An older document is migrated as it opens, and a migration writes: a trigger on what
// it writes is refused before it runs.
TEST(ShotlistSchema, AnOlderDocumentCarryingATriggerIsRefusedBeforeItsMigrationsRun) {
    QTemporaryDir folder;
    SharedController controller;
    const QString path = folder.filePath(QStringLiteral("Old.shotlist"));
    // An older document, so opening it would run migrations that write to the file.
    writeVersion3Document(path, folder.filePath(QStringLiteral("Capture")),
                          folder.filePath(QStringLiteral("Output")));
    // The trigger fires on an UPDATE of documentSettings, the kind of write a migration may make.
    sqliteCli(path, QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON documentSettings BEGIN DELETE FROM "
                                   "shotlist; END;"));
    const QByteArray before = readFile(path);
    try {
        controller->openDocument(path);
        ADD_FAILURE() << "opened";
    } catch (const ShotlistDocumentError& error) {
        EXPECT_EQ(error.kind(), ShotlistDocumentError::Kind::foreignCode);
        EXPECT_EQ(error.failureReason(),
                  QStringLiteral("It holds SQL this version doesn’t make: trigger wipe."));
    }
    // Unchanged bytes show the refusal came before any migration had written.
    EXPECT_EQ(readFile(path), before);
}

// A table is read as its whole statement: a CHECK that refuses every file, a generated
// column, a foreign key's action or a default changed elsewhere make a shotlist that
// loses or never counts files, though every column name is the one this version makes.
TEST(ShotlistSchema, ATableWhoseStatementMeansSomethingElseIsRefused) {
    QTemporaryDir folder;
    SharedController controller;
    const QString source = folder.filePath(QStringLiteral("Source.shotlist"));
    // The view's name is not needed here: every case respells a table, not the view.
    saveWithOutputPattern(*controller, source);
    const auto foreign = ShotlistDocumentError::Kind::foreignCode;
    // Each case names only the table whose statement was respelt.
    const auto reason = [](const char* table) {
        return QStringLiteral("It holds SQL this version doesn’t make: table %1.").arg(QLatin1String(table));
    };
    // respelt reads the source's statements while this array is being built, so every SQL string
    // already exists before any copy is made; the stored rows stay untouched and only the CREATE
    // text differs.
    const Refusal cases[] = {
        {"check refusing every file",
         respelt(source, QStringLiteral("captureFile"), QStringLiteral("colorTag INTEGER NOT NULL DEFAULT 0"),
                 QStringLiteral("colorTag INTEGER NOT NULL DEFAULT 0 CHECK (colorTag < 0)")),
         foreign, reason("captureFile")},
        {"generated column",
         respelt(source, QStringLiteral("captureFile"), QStringLiteral("exposureISO INTEGER"),
                 QStringLiteral("exposureISO INTEGER AS (starRating * 100)")),
         foreign, reason("captureFile")},
        {"cascade changed",
         respelt(source, QStringLiteral("outputFile"),
                 QStringLiteral("REFERENCES captureFile(id) ON DELETE CASCADE"),
                 QStringLiteral("REFERENCES captureFile(id) ON DELETE RESTRICT")),
         foreign, reason("outputFile")},
        {"cascade added",
         respelt(source, QStringLiteral("shotlist"), QStringLiteral("setList TEXT"),
                 QStringLiteral("setList TEXT REFERENCES matchingPattern(name) ON DELETE CASCADE")),
         foreign, reason("shotlist")},
        {"default changed",
         respelt(source, QStringLiteral("outputFile"),
                 QStringLiteral("fileExists BOOLEAN NOT NULL DEFAULT 0"),
                 QStringLiteral("fileExists BOOLEAN NOT NULL DEFAULT 1")),
         foreign, reason("outputFile")},
        {"settings row check widened",
         respelt(source, QStringLiteral("documentSettings"), QStringLiteral("CHECK (id = 1)"),
                 QStringLiteral("CHECK (id >= 1)")),
         foreign, reason("documentSettings")},
        {"conflict clause changed",
         respelt(source, QStringLiteral("captureFile"), QStringLiteral("UNIQUE ON CONFLICT REPLACE"),
                 QStringLiteral("UNIQUE ON CONFLICT IGNORE")),
         foreign, reason("captureFile")},
        {"table constraint added",
         respelt(source, QStringLiteral("sidebarGroupState"), QStringLiteral("mode INTEGER)"),
                 QStringLiteral("mode INTEGER, CHECK (length(groupPath) < 0))")),
         foreign, reason("sidebarGroupState")},
    };
    // Each case changes one clause of one table, and every column name stays the same, so a check
    // by column names alone would let all of them through.
    expectEachRefused(*controller, folder, source, cases);
}

// A shotlist opens when every statement means what this version writes, however it is
// spelt: keywords and names in any case or quoting, an index's order said or not, a
// view's columns named with or without AS, a column's constraints in another order or
// at the table's end, a document identifier of its own. Beside them, what must not open.
TEST(ShotlistSchema, StatementsThatMeanWhatThisVersionWritesOpenHoweverTheyAreSpelt) {
    QTemporaryDir folder;
    SharedController controller;
    const QString source = folder.filePath(QStringLiteral("Source.shotlist"));
    const QString view = saveWithOutputPattern(*controller, source);
    const QString id = view.section(u'_', 1);
    // The counts view's statement exactly as this version stored it; the overview case below
    // restores it verbatim.
    const QString counts =
        sqliteCli(source, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'shotlistCounts';"))
            .trimmed();
    // Its columns as "(SELECT ...) AS shotTotal".
    const QString countsRespelt = QString(counts)
                                      .replace(QStringLiteral("as \""), QStringLiteral("AS "))
                                      .replace(QStringLiteral("\","), QStringLiteral(","))
                                      .replace(QStringLiteral("Count\""), QStringLiteral("Count"));
    // Asserted non-empty only, to be sure the view this test drops and rewrites exists in the
    // source.
    const QString expectsOverview =
        sqliteCli(source, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'shotlistOverview';"))
            .trimmed();
    ASSERT_FALSE(expectsOverview.isEmpty());
    // Each spelling keeps the meaning this version writes. The overview case drops both views and
    // recreates the counts view from its stored text, with an implicit alias and a line comment
    // inside the statement. The constraints case moves UNIQUE and the foreign key to the table's
    // end: substr(sql, 1, length(sql) - 1) removes the closing bracket, and the appended text
    // closes it again.
    const Spelling cases[] = {
        {"index in lower case with its order",
         QStringLiteral(
             "DROP INDEX index_captureFile_on_shotlistId; create index index_capturefile_on_shotlistid "
             "on capturefile (shotlistid asc);")},
        {"index quoted otherwise",
         QStringLiteral("DROP INDEX index_outputFile_on_captureFileId; CREATE INDEX "
                        "[index_outputFile_on_captureFileId] ON `outputFile` ( \"captureFileId\" );")},
        {"counts view with plain aliases",
         QStringLiteral("DROP VIEW shotlistCounts; %1;").arg(countsRespelt)},
        {"overview view spelt otherwise",
         QStringLiteral(
             "DROP VIEW shotlistCounts; DROP VIEW shotlistOverview; "
             "CREATE VIEW \"shotlistOverview\" AS select shotlist.*, COUNT(captureFile.shotlistId) "
             "fileCount, SUM(captureFile.fileSize) AS \"fileSize\" FROM shotlist LEFT OUTER JOIN "
             "captureFile ON captureFile.shotlistId == shotlist.id -- one row per shot\n"
             "GROUP BY shotlist.id; %1;")
             .arg(counts)},
        {"output-count view without its column list",
         QStringLiteral(
             "DROP VIEW %1; CREATE VIEW %1 AS SELECT captureFile.shotlistId AS shotlistId, count(*) AS "
             "%1 FROM outputFile INNER JOIN captureFile ON captureFileId = captureFile.id WHERE "
             "matchingPatternId = %2 AND fileExists = 1 GROUP BY captureFile.shotlistId;")
             .arg(view, id)},
        {"table quoted, in lower case, constraints reordered",
         respelt(source, QStringLiteral("matchingPattern"),
                 QStringLiteral("name TEXT NOT NULL UNIQUE, pattern TEXT NOT NULL, isOutput BOOLEAN NOT NULL "
                                "DEFAULT 0"),
                 QStringLiteral("\"name\" text unique not null, [pattern] text NOT NULL, `isOutput` boolean "
                                "default (0) not null"))},
        {"unique and foreign key at the table's end",
         respelt(
             source, QStringLiteral("outputFile"),
             QStringLiteral("path TEXT NOT NULL UNIQUE ON CONFLICT REPLACE, fileExists BOOLEAN NOT NULL "
                            "DEFAULT 0, captureFileId INTEGER REFERENCES captureFile(id) ON DELETE CASCADE"),
             QStringLiteral("path TEXT NOT NULL, fileExists BOOLEAN NOT NULL DEFAULT 0, captureFileId "
                            "INTEGER")) +
             QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = substr(sql, 1, "
                            "length(sql) - 1) || ', UNIQUE (path) ON CONFLICT REPLACE, FOREIGN KEY "
                            "(captureFileId) REFERENCES captureFile(id) ON DELETE CASCADE)' WHERE name = "
                            "'outputFile'; PRAGMA writable_schema = OFF;")},
        {"another document identifier",
         QStringLiteral(
             "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
             "substr(sql, 1, instr(sql, 'DEFAULT x''') + 9) || '0123456789ABCDEF0123456789ABCDEF' || "
             "substr(sql, instr(sql, 'DEFAULT x''') + 42) WHERE name = 'documentSettings'; "
             "PRAGMA writable_schema = OFF;")},
    };
    // Each spelling opens; the neighbouring cases below then show how close a change may come
    // before it is refused.
    expectEachOpens(*controller, folder, source, cases);

    const auto foreign = ShotlistDocumentError::Kind::foreignCode;
    // Each neighbour differs from an accepted spelling in meaning: descending order, a unique
    // index, another column, a different bound in a count (1024 becomes 1025), a renamed column,
    // or 'fileExists' in single quotes, which compares a string literal with 1 instead of reading
    // the column. The reported name keeps the case it was stored in, for example
    // index_capturefile_on_shotlistid.
    const Refusal neighbours[] = {
        {"index in descending order",
         QStringLiteral(
             "DROP INDEX index_captureFile_on_shotlistId; create index index_capturefile_on_shotlistid "
             "on capturefile (shotlistid desc);"),
         foreign,
         QStringLiteral("It holds SQL this version doesn’t make: index index_capturefile_on_shotlistid.")},
        {"index made unique",
         QStringLiteral("DROP INDEX index_outputFile_on_captureFileId; CREATE UNIQUE INDEX "
                        "index_outputFile_on_captureFileId ON outputFile(captureFileId);"),
         foreign,
         QStringLiteral("It holds SQL this version doesn’t make: index index_outputFile_on_captureFileId.")},
        {"index on another column",
         QStringLiteral("DROP INDEX index_outputFile_on_captureFileId; CREATE INDEX "
                        "index_outputFile_on_captureFileId ON outputFile(matchingPatternId);"),
         foreign,
         QStringLiteral("It holds SQL this version doesn’t make: index index_outputFile_on_captureFileId.")},
        {"counts view counting otherwise",
         QStringLiteral("DROP VIEW shotlistCounts; %1;")
             .arg(QString(countsRespelt)
                      .replace(QStringLiteral("status < 1024) AS shotTotal"),
                               QStringLiteral("status < 1025) AS shotTotal"))),
         foreign, QStringLiteral("It holds SQL this version doesn’t make: view shotlistCounts.")},
        {"counts view naming its columns otherwise",
         QStringLiteral("DROP VIEW shotlistCounts; %1;")
             .arg(QString(countsRespelt).replace(QStringLiteral("AS shotTotal"), QStringLiteral("AS total"))),
         foreign, QStringLiteral("It holds SQL this version doesn’t make: view shotlistCounts.")},
        {"string compared where a name was",
         QStringLiteral(
             "DROP VIEW %1; CREATE VIEW %1 AS SELECT captureFile.shotlistId AS shotlistId, count(*) AS "
             "%1 FROM outputFile INNER JOIN captureFile ON captureFileId = captureFile.id WHERE "
             "matchingPatternId = %2 AND 'fileExists' = 1 GROUP BY captureFile.shotlistId;")
             .arg(view, id),
         foreign, QStringLiteral("It holds SQL this version doesn’t make: view %1.").arg(view)},
    };
    // Runs on the same controller and folder as the spellings; the neighbours' file names differ
    // from theirs, so no copy collides.
    expectEachRefused(*controller, folder, source, neighbours);
}

// An older document is read as what this version made at its migrations, before they
// run: a trigger named after a view, fired by the migrations' own bookkeeping, is
// refused with the shots still in the file.
TEST(ShotlistSchema, AnOlderDocumentIsReadAsItsVersionWroteIt) {
    QTemporaryDir folder;
    SharedController controller;
    const QString source = folder.filePath(QStringLiteral("Source.shotlist"));
    saveWithOutputPattern(*controller, source);
    // This version's own.
    const QString asVersion7 = QStringLiteral("SELECT 1;");
    const Spelling opens[] = {{"version 7", asVersion7}};
    expectEachOpens(*controller, folder, source, opens);
    // The first case's trigger shares the counts view's name and fires on an insert into
    // grdb_migrations, so it is refused as foreign code; the table another version added is
    // reported as newer.
    const Refusal cases[] = {
        {"version 7 with a trigger named like a view",
         asVersion7 +
             QStringLiteral("CREATE TRIGGER shotlistCounts AFTER INSERT ON grdb_migrations BEGIN DELETE "
                            "FROM shotlist; END;"),
         ShotlistDocumentError::Kind::foreignCode,
         QStringLiteral("It holds SQL this version doesn’t make: trigger shotlistCounts.")},
        {"version 7 with a later version's table",
         asVersion7 +
             QStringLiteral("CREATE TABLE laterGap (folder TEXT PRIMARY KEY NOT NULL, since DATETIME "
                            "NOT NULL);"),
         ShotlistDocumentError::Kind::newerVersion,
         QStringLiteral("It holds parts this version doesn’t know: laterGap.")},
    };
    // Both refusals also leave the file byte-for-byte as it was, which shows the shots are still
    // in it.
    expectEachRefused(*controller, folder, source, cases);
}

} // namespace
