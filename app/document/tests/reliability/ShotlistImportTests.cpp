// A shotlist opens as its rows under this version's own tables: whatever else the file
// carries (views, indexes, triggers, checks, defaults), and however its statements are
// spelt, never runs and never reaches the window; only what a save would lose, what is
// missing and rows this version's constraints refuse keep it from opening.
#include "app/data/editing/PatternEditing.h"
#include "app/document/ShotlistDocument.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/ShotlistImport.h"
#include "app/document/WorkingCopy.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/TemporaryFileWords.h"
#include "platform/testing/FaultInjectingVfs.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashSeed>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>

namespace {

using namespace DocumentTesting;
using Kind = Tessery::ShotlistDocumentError::Kind;
using Platform::Sql::Database;

// The tables whose rows a document holds, as this version names them.
const QStringList documentTables{QStringLiteral("shotlist"),         QStringLiteral("captureFile"),
                                 QStringLiteral("matchingPattern"),  QStringLiteral("outputFile"),
                                 QStringLiteral("documentSettings"), QStringLiteral("sidebarGroupState")};

QStringList listOf(const std::vector<QString>& values) {
    return QStringList(values.begin(), values.end());
}

// The rows of `from`, each as its values quoted as SQL literals.
QStringList quotedRows(Database& db, const QString& from, const QStringList& columns) {
    QStringList quoted;
    for (const QString& column : columns) {
        quoted << QStringLiteral("quote(%1)").arg(Platform::Sql::quoteIdentifier(column));
    }
    return listOf(db.fetchValues<QString>(
        QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QStringLiteral(" || '|' || ")), from)));
}

QStringList columnsOf(Database& db, const QString& table) {
    return listOf(db.fetchValues<QString>(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}));
}

// What the window shows of the shots: the counts and each shot's files.
QStringList countsOf(Database& db) {
    return quotedRows(db, QStringLiteral("shotlistCounts"),
                      {QStringLiteral("shotTotal"), QStringLiteral("notShotCount"),
                       QStringLiteral("shotCount"), QStringLiteral("inProgressCount"),
                       QStringLiteral("completedCount"), QStringLiteral("droppedCount")}) +
           quotedRows(db, QStringLiteral("shotlistOverview ORDER BY id"),
                      {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("fileCount"),
                       QStringLiteral("fileSize")});
}

// Every table's rows, in the columns of `columnsFrom`'s tables.
std::map<QString, QStringList> rowsOf(Database& db, Database& columnsFrom) {
    std::map<QString, QStringList> rows;
    for (const QString& table : documentTables) {
        rows[table] =
            quotedRows(db, QStringLiteral("%1 ORDER BY rowid").arg(table), columnsOf(columnsFrom, table));
    }
    return rows;
}

// The schema as SQLite lists it, but for the settings table, whose document identifier
// default is drawn as the table is made.
QStringList schemaOf(Database& db) {
    return listOf(db.fetchValues<QString>(
        QStringLiteral("SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master WHERE "
                       "name <> 'documentSettings' ORDER BY type, name")));
}

template <typename F>
auto readFileDatabase(const QString& path, F&& body) {
    Platform::Sql::Configuration configuration;
    configuration.readonly = true;
    Platform::Sql::DatabaseQueue queue(path, configuration);
    return queue.read(std::forward<F>(body));
}

// A saved shotlist with two shots (one dropped), capture files assigned and not, and an
// output pattern with its view and an existing output file.
struct Source {
    QString path;
    QString view;
    QString id;
    QString counts;
    QString overview;
    QStringList expectedCounts;
    QStringList expectedSchema;
};

// `name`'s statement in `path` with `from` replaced by `to`, written in place (the
// rows stay as they are stored).
QString respelt(const QString& path, const QString& name, const QString& from, const QString& to) {
    const QString sql =
        sqliteCli(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1';").arg(name))
            .trimmed();
    EXPECT_TRUE(sql.contains(from)) << sql.toStdString();
    QString changed = sql;
    changed.replace(from, to);
    changed.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral(
               "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = '%1' WHERE name = '%2'; "
               "PRAGMA writable_schema = OFF;")
        .arg(changed, name);
}

// SQL making `table` a table of the same columns and rows without any constraint, as
// another program may have written it.
QString withoutConstraints(const QString& table) {
    return QStringLiteral("PRAGMA foreign_keys = OFF; PRAGMA legacy_alter_table = ON; CREATE TABLE plain AS "
                          "SELECT * FROM %1; DROP TABLE %1; ALTER TABLE plain RENAME TO %1;")
        .arg(table);
}

// SQL making `table` anew with its column of `definition` moved last, holding the same
// rows, its indexes made again: what this version declares, in another order.
QString withColumnMovedLast(const QString& path, const QString& table, const QString& definition) {
    const QString declaration =
        sqliteCli(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1';").arg(table));
    const QString made = QStringLiteral("CREATE TABLE %1 (").arg(table);
    EXPECT_TRUE(declaration.startsWith(made) && declaration.endsWith(u')') &&
                declaration.contains(definition + QStringLiteral(", ")))
        << declaration.toStdString();
    QString reordered = declaration.chopped(1) + QStringLiteral(", ") + definition + u')';
    reordered.replace(definition + QStringLiteral(", "), QString());
    reordered.replace(0, made.size(), QStringLiteral("CREATE TABLE reordered ("));
    const QString columns = sqliteCli(
        path, QStringLiteral("SELECT group_concat(name, ', ') FROM pragma_table_info('%1');").arg(table));
    const QString indexes = sqliteCli(
        path, QStringLiteral("SELECT group_concat(sql, '; ') FROM sqlite_master WHERE type = 'index' "
                             "AND tbl_name = '%1' AND sql IS NOT NULL;")
                  .arg(table));
    return QStringLiteral(
               "PRAGMA foreign_keys = OFF; PRAGMA legacy_alter_table = ON; %1; INSERT INTO reordered "
               "(%2) SELECT %2 FROM %3; DROP TABLE %3; ALTER TABLE reordered RENAME TO %3; %4;")
        .arg(reordered, columns, table, indexes);
}

// SQL storing what `rows` inserts into `table` while its declaration reads `loosened`
// for `declared`, then putting the declaration back: rows that break the declaration
// the file shows. A new schema version makes the connection read the edited schema.
QString storedUnderALooserDeclaration(const QString& table, const QString& declared, const QString& loosened,
                                      const QString& rows) {
    return QStringLiteral(
               "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '%2', '%3') "
               "WHERE name = '%1'; PRAGMA schema_version = 1000; %4 UPDATE sqlite_master SET sql = "
               "replace(sql, '%3', '%2') WHERE name = '%1'; PRAGMA schema_version = 1001; PRAGMA "
               "writable_schema = OFF;")
        .arg(table, declared, loosened, rows);
}

// SQL storing what `rows` writes while the UNIQUE index SQLite made for `column` of
// `table` (`autoindex`) is set aside (the declaration reads `loosened` for `declared`,
// the index's pages belong to an index that takes no entry), then putting the schema
// back byte for byte: rows that break the index, entries that disagree with the rows.
// With `indexed`, the index's pages belong to a plain index on `column` instead: rows
// that break it, each with its entry.
QString storedPastItsUniqueIndex(const QString& table, const QString& declared, const QString& loosened,
                                 const QString& autoindex, const QString& column, const QString& rows,
                                 bool indexed = false) {
    return QStringLiteral(
               "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '%2', '%3') WHERE "
               "name = '%1'; UPDATE sqlite_master SET name = 'setAside', sql = 'CREATE INDEX setAside ON "
               "%1(%5)%7' WHERE name = '%4'; PRAGMA schema_version = 1000; %6 UPDATE sqlite_master SET "
               "sql = replace(sql, '%3', '%2') WHERE name = '%1'; UPDATE sqlite_master SET name = '%4', sql "
               "= NULL WHERE name = 'setAside'; PRAGMA schema_version = 1001; PRAGMA writable_schema = OFF;")
        .arg(table, declared, loosened, autoindex, column, rows,
             indexed ? QString() : QStringLiteral(" WHERE 0"));
}

// Both files of the first shot are missing from the index on their shot: the overview
// read through it shows the shot without files.
const QString filesMissingFromTheirIndex =
    QStringLiteral("UPDATE captureFile SET shotlistId = NULL WHERE id IN (1, 2);") +
    storedUnderALooserDeclaration(
        QStringLiteral("index_captureFile_on_shotlistId"), QStringLiteral("(shotlistId)"),
        QStringLiteral("(shotlistId) WHERE 0"),
        QStringLiteral(
            "UPDATE captureFile SET shotlistId = (SELECT min(id) FROM shotlist) WHERE id IN (1, 2);"));

const QString renamedFileMissingFromItsIndex = storedPastItsUniqueIndex(
    QStringLiteral("captureFile"), QStringLiteral("path TEXT NOT NULL UNIQUE ON CONFLICT REPLACE"),
    QStringLiteral("path TEXT NOT NULL"), QStringLiteral("sqlite_autoindex_captureFile_1"),
    QStringLiteral("path"), QStringLiteral("UPDATE captureFile SET path = 'A/A_0009.CR3' WHERE id = 2;"));

const QString fileStoredTwice = storedPastItsUniqueIndex(
    QStringLiteral("captureFile"), QStringLiteral("path TEXT NOT NULL UNIQUE ON CONFLICT REPLACE"),
    QStringLiteral("path TEXT NOT NULL"), QStringLiteral("sqlite_autoindex_captureFile_1"),
    QStringLiteral("path"),
    QStringLiteral("INSERT INTO captureFile (id, path, fileSize) VALUES (10, 'Loose.CR3', 0);"));

const QString nicknameHeldTwice = storedPastItsUniqueIndex(
    QStringLiteral("shotlist"), QStringLiteral("nickname TEXT UNIQUE ON CONFLICT ROLLBACK"),
    QStringLiteral("nickname TEXT"), QStringLiteral("sqlite_autoindex_shotlist_2"),
    QStringLiteral("nickname"), QStringLiteral("UPDATE shotlist SET nickname = 'Same';"));

// The index on the shot keeps, for both files of the first shot, the entry of no shot:
// as many entries as rows, one value wrong for its row.
const QString filesIndexedUnderAnotherValue =
    QStringLiteral("UPDATE captureFile SET shotlistId = NULL WHERE id IN (1, 2);") +
    storedUnderALooserDeclaration(
        QStringLiteral("index_captureFile_on_shotlistId"), QStringLiteral("(shotlistId)"),
        QStringLiteral("(fileSize)"),
        QStringLiteral(
            "UPDATE captureFile SET shotlistId = (SELECT min(id) FROM shotlist) WHERE id IN (1, 2);"));

// The index on the shot holds every entry, in descending order.
const QString filesIndexedInAnotherOrder = storedUnderALooserDeclaration(
    QStringLiteral("index_captureFile_on_shotlistId"), QStringLiteral("(shotlistId)"),
    QStringLiteral("(shotlistId DESC)"), QStringLiteral("REINDEX index_captureFile_on_shotlistId;"));

// A path held by two files, each with its entry in the path's UNIQUE index.
const QString fileStoredTwiceWithItsEntries = storedPastItsUniqueIndex(
    QStringLiteral("captureFile"), QStringLiteral("path TEXT NOT NULL UNIQUE ON CONFLICT REPLACE"),
    QStringLiteral("path TEXT NOT NULL"), QStringLiteral("sqlite_autoindex_captureFile_1"),
    QStringLiteral("path"), QStringLiteral("UPDATE captureFile SET path = 'Loose.CR3' WHERE id = 2;"), true);

const QString aViewOfAnotherProgram = QStringLiteral("CREATE VIEW shotNames AS SELECT name FROM shotlist;");

const QString shotWithoutAName = storedUnderALooserDeclaration(
    QStringLiteral("shotlist"), QStringLiteral("name TEXT NOT NULL UNIQUE"),
    QStringLiteral("name TEXT UNIQUE"),
    QStringLiteral("INSERT INTO shotlist (id, name, status) VALUES (10, NULL, 0);"));

struct Refusal {
    Kind kind;
    QString reason;
};

struct OpenCase {
    const char* name;
    std::function<QString(const Source&)> change;
    // Absent when the document opens.
    std::optional<Refusal> refusal;
    // What the open notice lists as left out; empty when there is no notice.
    QString leftOut;
};

void PrintTo(const OpenCase& example, std::ostream* out) {
    *out << example.name;
}

QString sql(const char* text) {
    return QString::fromUtf8(text);
}

// The document at `path` opened, failing the test (null) when it is refused; the open
// only reads the file, which stays as it was.
Platform::Document* openedUnchanged(Platform::DocumentController& controller, const QString& path) {
    const QByteArray before = readFile(path);
    Platform::Document* document = nullptr;
    try {
        document = controller.openDocument(path);
    } catch (const Tessery::ShotlistDocumentError& error) {
        ADD_FAILURE() << "refused: " << error.failureReason().toStdString();
        return nullptr;
    }
    EXPECT_EQ(readFile(path), before);
    return document;
}

class ShotlistImport : public testing::TestWithParam<OpenCase> {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        source = std::make_unique<Source>();
        SharedController controller;
        source->path = folder->filePath(QStringLiteral("Source.shotlist"));
        auto* document = newSeededDocument(*controller);
        finish(shotlist(document).worker()->shotlist().addShot());
        finish(shotlist(document).worker()->shotlist().addShot());
        shotlist(document).worker()->dbQueue().write(
            [](Database& db) { Tessery::PatternEditing::insertNewPattern(db); });
        controller->saveAs(*document, source->path);
        controller->discard(*document);
        sqliteCli(
            source->path,
            QStringLiteral(
                "UPDATE shotlist SET status = 1 WHERE id = (SELECT min(id) FROM shotlist); "
                "UPDATE shotlist SET status = 1025 WHERE id = (SELECT max(id) FROM shotlist); "
                "INSERT INTO captureFile (path, fileSize, starRating, shotlistId) VALUES "
                "('A/A_0001.CR3', 100, 3, (SELECT min(id) FROM shotlist)), "
                "('A/A_0002.CR3', 200, 0, (SELECT min(id) FROM shotlist)), "
                "('B/B_0001.CR3', 400, 5, (SELECT max(id) FROM shotlist)), ('Loose.CR3', 800, 0, NULL); "
                "INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) VALUES "
                "('A_0001.jpg', 1, 1, (SELECT max(id) FROM matchingPattern WHERE isOutput = 1)); "
                "INSERT INTO sidebarGroupState (groupPath, state, mode) VALUES ('A', 1, 0); "
                "DELETE FROM sidebarGroupState;"
                "INSERT INTO sidebarGroupState (groupPath, state, mode) VALUES ('B', 0, 1);"));
        source->view = sqliteCli(
            source->path, QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'outputCount%';"));
        source->id = source->view.section(u'_', 1);
        source->counts = sqliteCli(
            source->path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'shotlistCounts';"));
        source->overview = sqliteCli(
            source->path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'shotlistOverview';"));
        // The counts as this version's views give them over the file's rows.
        source->expectedCounts = readFileDatabase(source->path, [](Database& db) { return countsOf(db); });
        ASSERT_EQ(source->expectedCounts.front(), QStringLiteral("1|0|1|0|0|1"));
        source->expectedSchema = readFileDatabase(source->path, [](Database& db) { return schemaOf(db); });
    }

    static void TearDownTestSuite() {
        source.reset();
        folder.reset();
    }

    // A copy of the source named `name`, changed by `change` as another program (the
    // sqlite3 shell) writes it.
    static QString changedCopy(const char* name, const QString& change) {
        const QString path = folder->filePath(QString::fromLatin1(name) + QStringLiteral(".shotlist"));
        EXPECT_TRUE(QFile::copy(source->path, path));
        sqliteCli(path, change);
        return path;
    }

    static std::unique_ptr<QTemporaryDir> folder;
    static std::unique_ptr<Source> source;
};

std::unique_ptr<QTemporaryDir> ShotlistImport::folder;
std::unique_ptr<Source> ShotlistImport::source;

TEST_P(ShotlistImport, OpensAsItsRowsUnderThisVersionsTablesOrIsRefusedWithTrueWords) {
    const OpenCase& example = GetParam();
    SharedController controller;
    const QString path = folder->filePath(QString::fromLatin1(example.name) + QStringLiteral(".shotlist"));
    ASSERT_TRUE(QFile::copy(source->path, path));
    if (const QString change = example.change(*source); !change.isEmpty()) {
        sqliteCli(path, change);
    }
    const QByteArray before = readFile(path);
    const QStringList copiesBefore = QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files);
    const Platform::LogCapture log;
    Platform::Document* document = nullptr;
    try {
        document = controller->openDocument(path);
        EXPECT_FALSE(example.refusal.has_value()) << "opened";
    } catch (const Tessery::ShotlistDocumentError& error) {
        ASSERT_TRUE(example.refusal.has_value()) << "refused: " << error.failureReason().toStdString();
        EXPECT_EQ(error.kind(), example.refusal->kind);
        EXPECT_EQ(error.failureReason(), example.refusal->reason);
        EXPECT_FALSE(error.description().isEmpty());
    }
    EXPECT_EQ(readFile(path), before);
    if (example.refusal) {
        EXPECT_TRUE(controller->documents().empty());
        EXPECT_EQ(QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files), copiesBefore);
        return;
    }
    ASSERT_NE(document, nullptr);
    // Nothing of the document is dropped as it opens.
    for (const QString& message : log.messages()) {
        EXPECT_FALSE(message.startsWith(QStringLiteral("Dropping output view"))) << message.toStdString();
    }
    std::vector<Platform::Document::Notice> notices = document->takeOpenNotices();
    if (example.leftOut.isEmpty()) {
        EXPECT_TRUE(notices.empty());
    } else {
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text,
                  QStringLiteral("“%1” holds things another program added.").arg(QFileInfo(path).fileName()));
        EXPECT_EQ(notices[0].detail,
                  QStringLiteral("Tessery works without them and leaves them out when it saves: %1.")
                      .arg(example.leftOut));
    }
    Platform::Sql::DatabaseQueue& copy = shotlist(document).worker()->dbQueue();
    const auto fileRows = copy.read([&](Database& ours) {
        return readFileDatabase(path, [&](Database& theirs) { return rowsOf(theirs, ours); });
    });
    copy.read([&](Database& db) {
        EXPECT_EQ(rowsOf(db, db), fileRows);
        // Each index holds exactly its table's rows, copied with them or made from them.
        EXPECT_EQ(db.fetchValue<QString>(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(countsOf(db), source->expectedCounts);
        EXPECT_EQ(db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type "
                                                             "NOT IN ('table', 'index', 'view')")),
                  0);
        // This version's tables, indexes and views, and its output views made by its own code.
        QStringList schema = schemaOf(db);
        for (const QString& view : db.fetchValues<QString>(
                 QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'outputCount%'"))) {
            const std::int64_t id = view.section(u'_', 1).toLongLong();
            EXPECT_EQ(db.fetchValue<QString>(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"),
                                             {view}),
                      Keelstone::MatchingPattern::viewDefinition(id));
            schema.removeIf(
                [&](const QString& entry) { return entry.startsWith(QStringLiteral("view ") + view); });
        }
        QStringList expected = source->expectedSchema;
        expected.removeIf(
            [](const QString& entry) { return entry.startsWith(QStringLiteral("view outputCount_")); });
        EXPECT_EQ(schema, expected);
    });
    // A trigger of the file would have deleted every shot here.
    finish(shotlist(document).worker()->shotlist().addShot());
    EXPECT_EQ(copy.read([](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist"));
    }),
              3);
    controller->discard(*document);
}

// A document as this version writes it is copied page by page, in either journal mode,
// with the document identifier its own migration drew; one that carries anything else is
// imported row by row. Either way the copy holds exactly the file's rows.
TEST_F(ShotlistImport, ADocumentAsThisVersionWritesItIsCopiedPageByPage) {
    struct Way {
        const char* name;
        const char* change;
        bool pagesCopied;
    };
    const Way ways[] = {
        {"as_saved", "", true},
        {"rows_changed_by_another_program", "UPDATE shotlist SET name = name || '!'; DELETE FROM outputFile;",
         true},
        {"in_write_ahead_log_mode", "PRAGMA journal_mode = WAL;", true},
        {"an_index_of_another_program", "CREATE INDEX byRating ON captureFile (starRating);", false},
        {"a_view_of_another_program", "CREATE VIEW mine AS SELECT 1;", false},
        {"an_identifier_default_of_another_shape",
         "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'DEFAULT x''', 'DEFAULT "
         "X''') WHERE name = 'documentSettings';",
         false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const QString path =
            folder->filePath(QString::fromLatin1(way.name) + QStringLiteral(".pages.shotlist"));
        ASSERT_TRUE(QFile::copy(source->path, path));
        if (*way.change != '\0') {
            sqliteCli(path, QString::fromUtf8(way.change));
        }
        const auto copy =
            Tessery::WorkingCopy::makeEmpty(QStringLiteral("Pages"), QStringLiteral("shotlist"));
        const Tessery::ShotlistImport::Outcome outcome = Tessery::ShotlistImport::fill(path, copy->path());
        EXPECT_EQ(outcome.pagesCopied, way.pagesCopied);
        const auto fileRows =
            readFileDatabase(path, [&](Database& theirs) { return rowsOf(theirs, theirs); });
        const auto identifier = [](Database& db) {
            return db.fetchValue<QString>(QStringLiteral(
                "SELECT dflt_value FROM pragma_table_info('documentSettings') WHERE name = 'documentID'"));
        };
        readFileDatabase(copy->path(), [&](Database& db) {
            EXPECT_EQ(rowsOf(db, db), fileRows);
            EXPECT_EQ(db.fetchValue<QString>(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            EXPECT_EQ(db.fetchValue<QString>(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
            if (way.pagesCopied) {
                EXPECT_EQ(identifier(db), readFileDatabase(path, identifier));
            }
        });
    }
}

// Of two damaged tables imported row by row, the refusal names the one this version's
// schema makes first, whatever order a hash of the tables' names gives this run.
TEST_F(ShotlistImport, OfTwoDamagedTablesTheFirstOfTheSchemaIsNamedEveryRun) {
    const QString path = folder->filePath(QStringLiteral("two_damaged_tables.shotlist"));
    ASSERT_TRUE(QFile::copy(source->path, path));
    sqliteCli(path, withoutConstraints(QStringLiteral("captureFile")) +
                        QStringLiteral("INSERT INTO captureFile (id, path, fileSize, starRating, colorTag) "
                                       "VALUES (10, 'Loose.CR3', 0, 0, 0);") +
                        withoutConstraints(QStringLiteral("shotlist")) +
                        QStringLiteral("UPDATE shotlist SET nickname = 'Same';"));
    QStringList reasons;
    for (int run = 0; run < 12; ++run) {
        // Each run hashes with a seed of its own, as each start of the application does.
        QHashSeed::resetRandomGlobalSeed();
        const auto copy = Tessery::WorkingCopy::makeEmpty(QStringLiteral("Damaged %1").arg(run),
                                                          QStringLiteral("shotlist"));
        try {
            Tessery::ShotlistImport::fill(path, copy->path());
            reasons << QStringLiteral("opened");
        } catch (const Tessery::ShotlistDocumentError& error) {
            reasons << error.failureReason();
        }
    }
    QHashSeed::resetRandomGlobalSeed();
    reasons.removeDuplicates();
    EXPECT_EQ(reasons,
              QStringList(QStringLiteral("Rows of its table shotlist don’t fit this version’s shotlist: "
                                         "UNIQUE constraint failed: shotlist.nickname.")));
}

// A copied file whose index's page SQLite cannot read: the reads of that index fail, on
// whichever connection they run, and the refusal still tells what the table's quick check
// finds, in the file's order of tables and checks.
TEST_F(ShotlistImport, APageOfAnIndexThatCannotBeReadRefusesTheFileWithItsTablesQuickCheck) {
    const QString path = folder->filePath(QStringLiteral("unreadable_index_page.shotlist"));
    ASSERT_TRUE(QFile::copy(source->path, path));
    const auto [pageSize, page] = readFileDatabase(path, [](Database& db) {
        return std::pair{
            db.fetchValue<std::int64_t>(QStringLiteral("PRAGMA page_size")).value(),
            db.fetchValue<std::int64_t>(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE "
                                                       "name = 'index_captureFile_on_shotlistId'"))
                .value()};
    });
    QByteArray bytes = readFile(path);
    ASSERT_GE(bytes.size(), page * pageSize);
    // A page type no tree has.
    bytes[qsizetype((page - 1) * pageSize)] = char(0x7f);
    writeFile(path, bytes);
    try {
        const auto copy =
            Tessery::WorkingCopy::makeEmpty(QStringLiteral("Unreadable"), QStringLiteral("shotlist"));
        Tessery::ShotlistImport::fill(path, copy->path());
        ADD_FAILURE() << "opened";
    } catch (const Tessery::ShotlistDocumentError& error) {
        EXPECT_EQ(error.kind(), Kind::changedOutside) << error.failureReason().toStdString();
        EXPECT_TRUE(error.failureReason().startsWith(
            QStringLiteral("Rows of its table captureFile don’t fit this version’s shotlist: ")))
            << error.failureReason().toStdString();
    }
}

// The working copy is made on the disk the document's environment names: a full disk
// fails the open instead of leaving a copy the rest of the document never writes to.
TEST_F(ShotlistImport, TheWorkingCopyIsMadeThroughTheDocumentsFileSystem) {
    const QString path = folder->filePath(QStringLiteral("OnAFullDisk.shotlist"));
    ASSERT_TRUE(QFile::copy(source->path, path));
    Testing::FaultInjectingVfs disk;
    const auto copy = Tessery::WorkingCopy::makeEmpty(QStringLiteral("Full"), QStringLiteral("shotlist"));
    disk.onlyFilesStartingWith(copy->path());
    disk.fail(Testing::FaultInjectingVfs::Operation::write, SQLITE_FULL,
              Testing::FaultInjectingVfs::untilHealed);
    try {
        Tessery::ShotlistImport::fill(path, copy->path(),
                                      QString::fromUtf8(Testing::FaultInjectingVfs::name));
        ADD_FAILURE() << "filled on a full disk";
    } catch (const Platform::Sql::DatabaseError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_FULL);
    }
    EXPECT_GT(disk.fired(Testing::FaultInjectingVfs::Operation::write), 0);
    disk.heal();
    EXPECT_TRUE(
        Tessery::ShotlistImport::fill(path, copy->path(), QString::fromUtf8(Testing::FaultInjectingVfs::name))
            .pagesCopied);
}

// Output files are derived rows: those whose capture file or pattern another program
// deleted (the sqlite3 shell starts with foreign keys off) belong to no shot. The
// document opens with them kept as the file holds them, says so once, and saves them.
TEST_F(ShotlistImport, OutputFilesOfCaptureFilesOrPatternsThatAreGoneAreKeptAndToldOnce) {
    struct Way {
        const char* name;
        QString change;
        QString notice;
    };
    const QString captureFileGone =
        QStringLiteral("PRAGMA foreign_keys = OFF; DELETE FROM captureFile WHERE id = 1;");
    const Way ways[] = {
        {"capture_file_gone", captureFileGone,
         QStringLiteral("lists an output file of a capture file or pattern it no longer holds.")},
        {"capture_file_gone_beside_a_view", captureFileGone + aViewOfAnotherProgram,
         QStringLiteral("lists an output file of a capture file or pattern it no longer holds.")},
        {"pattern_gone_too",
         captureFileGone +
             QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) "
                            "VALUES ('B_0001.jpg', 0, 3, 999), ('A_0002.jpg', 0, 2, 998);"),
         QStringLiteral("lists 3 output files of capture files or patterns it no longer holds.")},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        SharedController controller;
        const QString path = changedCopy(way.name, way.change);
        Platform::Document* document = openedUnchanged(*controller, path);
        ASSERT_NE(document, nullptr);
        int told = 0;
        for (const Platform::Document::Notice& notice : document->takeOpenNotices()) {
            if (notice.text.contains(QStringLiteral("output file"))) {
                ++told;
                EXPECT_EQ(notice.text, QStringLiteral("“%1” %2").arg(QFileInfo(path).fileName(), way.notice));
                EXPECT_EQ(notice.detail,
                          QStringLiteral("They belong to no shot. Tessery keeps them as they are."));
            }
        }
        EXPECT_EQ(told, 1);
        Platform::Sql::DatabaseQueue& copy = shotlist(document).worker()->dbQueue();
        const auto fileRows = copy.read([&](Database& ours) {
            return readFileDatabase(path, [&](Database& theirs) { return rowsOf(theirs, ours); });
        });
        copy.read([&](Database& db) {
            EXPECT_EQ(rowsOf(db, db), fileRows);
            EXPECT_EQ(db.fetchValue<QString>(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        });
        finish(shotlist(document).worker()->shotlist().addShot());
        ASSERT_TRUE(controller->save(*document));
        EXPECT_EQ(readFileDatabase(
                      path, [](Database& db) { return rowsOf(db, db).at(QStringLiteral("outputFile")); }),
                  fileRows.at(QStringLiteral("outputFile")));
        controller->discard(*document);
    }
}

QString countsRespelt(const Source& source) {
    return QString(source.counts)
        .replace(QStringLiteral("as \""), QStringLiteral("AS "))
        .replace(QStringLiteral("\","), QStringLiteral(","))
        .replace(QStringLiteral("Count\""), QStringLiteral("Count"));
}

const std::function<QString(const Source&)> unchanged = [](const Source&) { return QString(); };

// Spellings other builds, versions and careful tools write, meaning what this version writes.
const OpenCase honestSpellings[] = {
    {"unchanged", unchanged, {}, {}},
    {"index_in_lower_case_with_its_order",
     [](const Source&) {
         return sql(
             "DROP INDEX index_captureFile_on_shotlistId; create index index_capturefile_on_shotlistid "
             "on capturefile (shotlistid asc);");
     },
     {},
     {}},
    {"index_quoted_otherwise",
     [](const Source&) {
         return sql("DROP INDEX index_outputFile_on_captureFileId; CREATE INDEX "
                    "[index_outputFile_on_captureFileId] ON `outputFile` ( \"captureFileId\" );");
     },
     {},
     {}},
    {"every_name_quoted",
     [](const Source& source) {
         return QStringLiteral(
                    "DROP INDEX index_captureFile_on_shotlistId; CREATE INDEX "
                    "\"index_captureFile_on_shotlistId\" ON \"captureFile\"(\"shotlistId\"); DROP VIEW %1; "
                    "CREATE VIEW %1(shotlistId, %1) AS SELECT captureFile.shotlistId, count(*) FROM "
                    "outputFile "
                    "JOIN captureFile on captureFileId == captureFile.id WHERE matchingPatternId == %2 AND "
                    "fileExists == 1 GROUP BY captureFile.shotlistId;")
             .arg(source.view, source.id);
     },
     {},
     {}},
    {"counts_view_with_plain_aliases",
     [](const Source& source) {
         return QStringLiteral("DROP VIEW shotlistCounts; %1;").arg(countsRespelt(source));
     },
     {},
     {}},
    {"overview_view_spelt_otherwise",
     [](const Source& source) {
         return QStringLiteral(
                    "DROP VIEW shotlistCounts; DROP VIEW shotlistOverview; CREATE VIEW \"shotlistOverview\" "
                    "AS "
                    "select shotlist.*, COUNT(captureFile.shotlistId) fileCount, SUM(captureFile.fileSize) "
                    "AS "
                    "\"fileSize\" FROM shotlist LEFT OUTER JOIN captureFile ON captureFile.shotlistId == "
                    "shotlist.id -- one row per shot\nGROUP BY shotlist.id; %1;")
             .arg(source.counts);
     },
     {},
     {}},
    {"join_with_its_operands_swapped",
     [](const Source& source) {
         return QStringLiteral("DROP VIEW shotlistCounts; DROP VIEW shotlistOverview; %1; %2;")
             .arg(QString(source.overview)
                      .replace(QStringLiteral("captureFile.shotlistId = shotlist.id"),
                               QStringLiteral("shotlist.id = captureFile.shotlistId")),
                  source.counts);
     },
     {},
     {}},
    {"alias_written_as_a_string",
     [](const Source& source) {
         return QStringLiteral("DROP VIEW shotlistCounts; DROP VIEW shotlistOverview; %1; %2;")
             .arg(QString(source.overview)
                      .replace(QStringLiteral("as \"fileCount\""), QStringLiteral("AS 'fileCount'")),
                  source.counts);
     },
     {},
     {}},
    {"output_view_without_its_column_list",
     [](const Source& source) {
         return QStringLiteral("DROP VIEW %1; CREATE VIEW %1 AS SELECT captureFile.shotlistId AS shotlistId, "
                               "count(*) AS %1 FROM outputFile INNER JOIN captureFile ON captureFileId = "
                               "captureFile.id WHERE matchingPatternId = %2 AND fileExists = 1 GROUP BY "
                               "captureFile.shotlistId;")
             .arg(source.view, source.id);
     },
     {},
     {}},
    {"table_quoted_in_lower_case_constraints_reordered",
     [](const Source& source) {
         return respelt(
             source.path, QStringLiteral("matchingPattern"),
             QStringLiteral("name TEXT NOT NULL UNIQUE, pattern TEXT NOT NULL, isOutput BOOLEAN NOT "
                            "NULL DEFAULT 0"),
             QStringLiteral("\"name\" text unique not null, [pattern] text NOT NULL, `isOutput` "
                            "boolean default (0) not null"));
     },
     {},
     {}},
    {"unique_and_foreign_key_at_the_tables_end",
     [](const Source& source) {
         return respelt(
                    source.path, QStringLiteral("outputFile"),
                    QStringLiteral("path TEXT NOT NULL UNIQUE ON CONFLICT REPLACE, fileExists BOOLEAN NOT "
                                   "NULL DEFAULT 0, captureFileId INTEGER REFERENCES captureFile(id) ON "
                                   "DELETE CASCADE"),
                    QStringLiteral("path TEXT NOT NULL, fileExists BOOLEAN NOT NULL DEFAULT 0, "
                                   "captureFileId INTEGER")) +
                QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = substr(sql, 1, "
                               "length(sql) - 1) || ', UNIQUE (path) ON CONFLICT REPLACE, FOREIGN KEY "
                               "(captureFileId) REFERENCES captureFile(id) ON DELETE CASCADE)' WHERE name = "
                               "'outputFile'; PRAGMA writable_schema = OFF;");
     },
     {},
     {}},
    {"another_document_identifier_default",
     [](const Source&) {
         return sql("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = substr(sql, 1, instr(sql, "
                    "'DEFAULT x''') + 9) || '0123456789ABCDEF0123456789ABCDEF' || substr(sql, instr(sql, "
                    "'DEFAULT x''') + 42) WHERE name = 'documentSettings'; PRAGMA writable_schema = OFF;");
     },
     {},
     {}},
    {"references_without_its_column",
     [](const Source& source) {
         return respelt(source.path, QStringLiteral("captureFile"), QStringLiteral("REFERENCES shotlist(id)"),
                        QStringLiteral("REFERENCES shotlist"));
     },
     {},
     {}},
    {"on_update_no_action",
     [](const Source& source) {
         return respelt(source.path, QStringLiteral("captureFile"), QStringLiteral("ON DELETE CASCADE"),
                        QStringLiteral("ON DELETE CASCADE ON UPDATE NO ACTION"));
     },
     {},
     {}},
    {"not_null_on_conflict_abort",
     [](const Source& source) {
         return respelt(source.path, QStringLiteral("shotlist"), QStringLiteral("name TEXT NOT NULL UNIQUE"),
                        QStringLiteral("name TEXT NOT NULL ON CONFLICT ABORT UNIQUE"));
     },
     {},
     {}},
    {"default_written_as_an_expression",
     [](const Source& source) {
         return respelt(source.path, QStringLiteral("captureFile"),
                        QStringLiteral("starRating INTEGER NOT NULL DEFAULT 0"),
                        QStringLiteral("starRating INTEGER NOT NULL DEFAULT (0+0)"));
     },
     {},
     {}},
    {"columns_in_another_order",
     [](const Source& source) {
         return withColumnMovedLast(source.path, QStringLiteral("captureFile"),
                                    QStringLiteral("path TEXT NOT NULL UNIQUE ON CONFLICT REPLACE")) +
                withColumnMovedLast(source.path, QStringLiteral("shotlist"),
                                    QStringLiteral("name TEXT NOT NULL UNIQUE"));
     },
     {},
     {}},
    {"missing_view", [](const Source&) { return sql("DROP VIEW shotlistCounts;"); }, {}, {}},
    {"plain_index_of_the_users_own",
     [](const Source&) { return sql("CREATE INDEX byRating ON captureFile(starRating);"); },
     {},
     QStringLiteral("index byRating")},
};

// Views and tables changed to compute something else: the window shows this version's
// counts over the file's rows.
const OpenCase changedMeanings[] = {
    {"counts_view_reading_1",
     [](const Source&) {
         return sql(
             "DROP VIEW shotlistCounts; CREATE VIEW shotlistCounts AS SELECT 1 AS shotTotal, 1 AS "
             "notShotCount, 1 AS shotCount, 1 AS inProgressCount, 1 AS completedCount, 1 AS droppedCount;");
     },
     {},
     {}},
    {"overview_view_counting_0_files",
     [](const Source& source) {
         return QStringLiteral("DROP VIEW shotlistCounts; DROP VIEW shotlistOverview; %1; %2;")
             .arg(QString(source.overview)
                      .replace(QStringLiteral("count(captureFile.shotlistId)"), QStringLiteral("0")),
                  source.counts);
     },
     {},
     {}},
    {"counts_view_counting_otherwise",
     [](const Source& source) {
         return QStringLiteral("DROP VIEW shotlistCounts; %1;")
             .arg(countsRespelt(source).replace(QStringLiteral("status < 1024) AS shotTotal"),
                                                QStringLiteral("status < 1025) AS shotTotal")));
     },
     {},
     {}},
    {"output_view_changed",
     [](const Source& source) {
         return QStringLiteral(
                    "DROP VIEW %1; CREATE VIEW %1 AS SELECT id AS shotlistId, randomblob(1000) AS %1 "
                    "FROM shotlist;")
             .arg(source.view);
     },
     {},
     {}},
    {"output_view_of_another_pattern",
     [](const Source&) {
         return sql("CREATE VIEW \"outputCount_99\"(\"shotlistId\", \"outputCount_99\") AS SELECT 1, 1;");
     },
     {},
     {}},
    {"index_on_an_expression_under_a_known_name",
     [](const Source&) {
         return sql(
             "DROP INDEX index_captureFile_on_shotlistId; CREATE INDEX index_captureFile_on_shotlistId "
             "ON captureFile(shotlistId, length(path));");
     },
     {},
     {}},
    {"index_made_unique",
     [](const Source&) {
         return sql("DROP INDEX index_outputFile_on_captureFileId; CREATE UNIQUE INDEX "
                    "index_outputFile_on_captureFileId ON outputFile(captureFileId);");
     },
     {},
     {}},
    {"view_of_another_name",
     [](const Source&) { return sql("CREATE VIEW shotNames AS SELECT name FROM shotlist;"); },
     {},
     QStringLiteral("view shotNames")},
    {"check_refusing_every_file",
     [](const Source& source) {
         return respelt(source.path, QStringLiteral("captureFile"),
                        QStringLiteral("colorTag INTEGER NOT NULL DEFAULT 0"),
                        QStringLiteral("colorTag INTEGER NOT NULL DEFAULT 0 CHECK (colorTag < 0)"));
     },
     {},
     {}},
    {"cascade_changed",
     [](const Source& source) {
         return respelt(source.path, QStringLiteral("outputFile"),
                        QStringLiteral("REFERENCES captureFile(id) ON DELETE CASCADE"),
                        QStringLiteral("REFERENCES captureFile(id) ON DELETE RESTRICT"));
     },
     {},
     {}},
    {"cascade_added",
     [](const Source& source) {
         return respelt(source.path, QStringLiteral("shotlist"), QStringLiteral("setList TEXT"),
                        QStringLiteral("setList TEXT REFERENCES matchingPattern(name) ON DELETE CASCADE"));
     },
     {},
     {}},
    {"default_changed",
     [](const Source& source) {
         return respelt(source.path, QStringLiteral("outputFile"),
                        QStringLiteral("fileExists BOOLEAN NOT NULL DEFAULT 0"),
                        QStringLiteral("fileExists BOOLEAN NOT NULL DEFAULT 1"));
     },
     {},
     {}},
    {"conflict_clause_changed",
     [](const Source& source) {
         return respelt(source.path, QStringLiteral("captureFile"),
                        QStringLiteral("UNIQUE ON CONFLICT REPLACE"),
                        QStringLiteral("UNIQUE ON CONFLICT IGNORE"));
     },
     {},
     {}},
    {"column_collation_changed",
     [](const Source& source) {
         return respelt(source.path, QStringLiteral("shotlist"), QStringLiteral("setList TEXT"),
                        QStringLiteral("setList TEXT COLLATE NOCASE"));
     },
     {},
     {}},
    {"table_constraint_added",
     [](const Source& source) {
         return respelt(source.path, QStringLiteral("sidebarGroupState"), QStringLiteral("mode INTEGER)"),
                        QStringLiteral("mode INTEGER, CHECK (length(groupPath) < 0))"));
     },
     {},
     {}},
    {"generated_column",
     [](const Source& source) {
         return respelt(source.path, QStringLiteral("captureFile"), QStringLiteral("exposureISO INTEGER"),
                        QStringLiteral("exposureISO INTEGER AS (starRating * 100)"));
     },
     Refusal{Kind::changedOutside,
             QStringLiteral("It computes what this version stores: captureFile.exposureISO.")},
     {}},
};

// Triggers never run: not as the file opens, not as the window writes.
const OpenCase triggers[] = {
    {"trigger_deleting_shots",
     [](const Source&) {
         return sql("CREATE TRIGGER purge AFTER INSERT ON shotlist BEGIN DELETE FROM shotlist; END;");
     },
     {},
     QStringLiteral("trigger purge")},
    {"trigger_growing_the_file",
     [](const Source&) {
         return sql("CREATE TRIGGER grow AFTER INSERT ON shotlist BEGIN INSERT INTO sidebarGroupState "
                    "(groupPath, state) VALUES (hex(zeroblob(20000000)), 0); END;");
     },
     {},
     QStringLiteral("trigger grow")},
    {"trigger_on_the_migrations_bookkeeping",
     [](const Source&) {
         return sql("CREATE TRIGGER quiet BEFORE INSERT ON grdb_migrations BEGIN DELETE FROM shotlist; END;");
     },
     {},
     QStringLiteral("trigger quiet")},
    {"trigger_under_sqlites_own_prefix",
     [](const Source&) {
         return sql(
             "PRAGMA writable_schema = ON; INSERT INTO sqlite_master VALUES ('trigger', 'sqlite_hidden', "
             "'shotlist', 0, 'CREATE TRIGGER sqlite_hidden AFTER INSERT ON shotlist BEGIN DELETE FROM "
             "shotlist; END'); PRAGMA writable_schema = OFF;");
     },
     {},
     QStringLiteral("trigger sqlite_hidden")},
    {"trigger_sharing_an_indexs_name",
     [](const Source&) {
         return sql(
             "DROP INDEX index_captureFile_on_shotlistId; CREATE TRIGGER index_captureFile_on_shotlistId "
             "AFTER INSERT ON shotlist BEGIN DELETE FROM shotlist; END; CREATE INDEX "
             "index_captureFile_on_shotlistId ON captureFile(shotlistId);");
     },
     {},
     QStringLiteral("trigger index_captureFile_on_shotlistId")},
    {"trigger_of_a_type_spelt_otherwise",
     [](const Source&) {
         return sql(
             "PRAGMA writable_schema = ON; INSERT INTO sqlite_master VALUES ('Trigger', 'wipe', 'shotlist', "
             "0, 'CREATE TRIGGER wipe AFTER INSERT ON shotlist BEGIN DELETE FROM shotlist; END'); PRAGMA "
             "writable_schema = OFF;");
     },
     {},
     QStringLiteral("trigger wipe")},
    // SQLite itself refuses to read it.
    {"trigger_listed_as_a_table",
     [](const Source&) {
         return sql(
             "PRAGMA writable_schema = ON; INSERT INTO sqlite_master VALUES ('table', 'wipe', 'shotlist', "
             "0, 'cReAtE /* a table */ TRIGGER wipe AFTER UPDATE ON shotlist BEGIN DELETE FROM "
             "captureFile; END'); PRAGMA writable_schema = OFF;");
     },
     Refusal{Kind::notAShotlist, QStringLiteral("It isn’t a database Tessery can read: it may be another "
                                                "kind of file, or a damaged one.")},
     {}},
    {"trigger_beside_a_newer_versions_migration",
     [](const Source&) {
         return sql(
             "INSERT INTO grdb_migrations VALUES ('v99'); CREATE TRIGGER purge AFTER INSERT ON captureFile "
             "BEGIN DELETE FROM shotlist; END;");
     },
     Refusal{Kind::newerVersion, QStringLiteral("Its format has changes this version doesn’t know: v99.")},
     {}},
};

// What a save would lose, what is missing, and rows this version's tables refuse.
const OpenCase refusals[] = {
    {"unknown_migrations",
     [](const Source&) { return sql("INSERT INTO grdb_migrations VALUES ('v98'), ('v99');"); },
     Refusal{Kind::newerVersion,
             QStringLiteral("Its format has changes this version doesn’t know: v98, v99.")},
     {}},
    {"extra_table",
     [](const Source&) { return sql("CREATE TABLE shotNote (id INTEGER PRIMARY KEY, note TEXT);"); },
     Refusal{Kind::unknownParts,
             QStringLiteral("It holds parts this version doesn’t know: shotNote. Saving it "
                            "here would lose what they hold.")},
     {}},
    {"extra_table_and_column",
     [](const Source&) {
         return sql(
             "CREATE TABLE shotNote (id INTEGER PRIMARY KEY, note TEXT); ALTER TABLE outputFile ADD COLUMN "
             "checksum TEXT;");
     },
     Refusal{Kind::unknownParts,
             QStringLiteral("It holds parts this version doesn’t know: outputFile.checksum, "
                            "shotNote. Saving it here would lose what they hold.")},
     {}},
    {"virtual_table",
     [](const Source&) { return sql("CREATE VIRTUAL TABLE notes USING fts5(text);"); },
     Refusal{
         Kind::unknownParts,
         QStringLiteral("It holds parts this version doesn’t know: notes, notes_config, notes_content, "
                        "notes_data, notes_docsize, notes_idx. Saving it here would lose what they hold.")},
     {}},
    {"missing_tables",
     [](const Source&) { return sql("DROP TABLE outputFile; DROP TABLE matchingPattern;"); },
     Refusal{Kind::incomplete,
             QStringLiteral("Parts of the shotlist are missing: matchingPattern, outputFile.")},
     {}},
    {"table_made_a_view",
     [](const Source&) {
         return sql(
             "DROP VIEW shotlistCounts; DROP VIEW shotlistOverview; ALTER TABLE sidebarGroupState RENAME TO "
             "kept; CREATE VIEW sidebarGroupState AS SELECT * FROM kept;");
     },
     Refusal{
         Kind::unknownParts,
         QStringLiteral("It holds parts this version doesn’t know: kept. Saving it here would lose what they "
                        "hold.")},
     {}},
    {"missing_column",
     [](const Source&) { return sql("ALTER TABLE documentSettings DROP COLUMN testFolderName;"); },
     Refusal{Kind::incomplete,
             QStringLiteral("Parts of the shotlist are missing: documentSettings.testFolderName.")},
     {}},
    {"no_migrations",
     [](const Source&) { return sql("DROP TABLE grdb_migrations;"); },
     Refusal{Kind::notAShotlist, QStringLiteral("The file holds no shotlist.")},
     {}},
    {"two_files_of_one_path",
     [](const Source&) {
         return withoutConstraints(QStringLiteral("captureFile")) +
                QStringLiteral(
                    "INSERT INTO captureFile (id, path, fileSize, starRating, colorTag) VALUES (10, "
                    "'Loose.CR3', 0, 0, 0);");
     },
     Refusal{Kind::changedOutside, QStringLiteral("Rows of its table captureFile don’t fit this version’s "
                                                  "shotlist: UNIQUE constraint failed: captureFile.path.")},
     {}},
    {"two_shots_of_one_nickname",
     [](const Source&) {
         return withoutConstraints(QStringLiteral("shotlist")) +
                QStringLiteral("UPDATE shotlist SET nickname = 'Same';");
     },
     Refusal{Kind::changedOutside,
             QStringLiteral("Rows of its table shotlist don’t fit this version’s shotlist: "
                            "UNIQUE constraint failed: shotlist.nickname.")},
     {}},
    {"second_settings_row",
     [](const Source&) {
         return withoutConstraints(QStringLiteral("documentSettings")) +
                QStringLiteral(
                    "INSERT INTO documentSettings (id, autoMetadataImport, documentID) VALUES (2, 0, "
                    "x'00112233445566778899AABBCCDDEEFF');");
     },
     Refusal{Kind::changedOutside,
             QStringLiteral("Rows of its table documentSettings don’t fit this version’s "
                            "shotlist: CHECK constraint failed: id = 1.")},
     {}},
    {"shot_without_a_name",
     [](const Source&) {
         return withoutConstraints(QStringLiteral("shotlist")) +
                QStringLiteral("INSERT INTO shotlist (id, name, status) VALUES (10, NULL, 0);");
     },
     Refusal{Kind::changedOutside,
             QStringLiteral("Rows of its table shotlist don’t fit this version’s shotlist: "
                            "NOT NULL constraint failed: shotlist.name.")},
     {}},
    // A table declared as this version declares it is copied as it is stored: the copy's
    // check refuses what the file's own declaration should have kept out.
    {"shot_without_a_name_under_a_declaration_that_refuses_it",
     [](const Source&) { return shotWithoutAName; },
     Refusal{Kind::changedOutside,
             QStringLiteral("Rows of its table shotlist don’t fit this version’s shotlist: "
                            "NULL value in shotlist.name.")},
     {}},
    // The same rows in another column order are inserted row by row.
    {"shot_without_a_name_in_columns_of_another_order",
     [](const Source& source) {
         return withColumnMovedLast(source.path, QStringLiteral("shotlist"), QStringLiteral("setList TEXT")) +
                shotWithoutAName;
     },
     Refusal{Kind::changedOutside,
             QStringLiteral("Rows of its table shotlist don’t fit this version’s shotlist: "
                            "NOT NULL constraint failed: shotlist.name.")},
     {}},
};

// Index entries that disagree with their table's rows, in a file copied page by page or
// table by table (beside a view of another program): the indexes are made from the rows,
// and rows that break a UNIQUE index refuse the file as damaged.
const OpenCase damagedIndexes[] = {
    {"files_missing_from_their_index", [](const Source&) { return filesMissingFromTheirIndex; }, {}, {}},
    {"files_missing_from_their_index_beside_a_view",
     [](const Source&) { return filesMissingFromTheirIndex + aViewOfAnotherProgram; },
     {},
     QStringLiteral("view shotNames")},
    {"renamed_file_missing_from_its_unique_index",
     [](const Source&) { return renamedFileMissingFromItsIndex; },
     {},
     {}},
    {"renamed_file_missing_from_its_unique_index_beside_a_view",
     [](const Source&) { return renamedFileMissingFromItsIndex + aViewOfAnotherProgram; },
     {},
     QStringLiteral("view shotNames")},
    {"file_stored_twice_past_its_unique_index",
     [](const Source&) { return fileStoredTwice; },
     Refusal{Kind::changedOutside,
             QStringLiteral("Its table captureFile is damaged: UNIQUE constraint failed: captureFile.path.")},
     {}},
    {"file_stored_twice_past_its_unique_index_beside_a_view",
     [](const Source&) { return fileStoredTwice + aViewOfAnotherProgram; },
     Refusal{Kind::changedOutside,
             QStringLiteral("Its table captureFile is damaged: UNIQUE constraint failed: captureFile.path.")},
     {}},
    {"files_indexed_under_another_value",
     [](const Source&) { return filesIndexedUnderAnotherValue; },
     {},
     {}},
    {"files_indexed_under_another_value_beside_a_view",
     [](const Source&) { return filesIndexedUnderAnotherValue + aViewOfAnotherProgram; },
     {},
     QStringLiteral("view shotNames")},
    {"files_indexed_in_another_order", [](const Source&) { return filesIndexedInAnotherOrder; }, {}, {}},
    {"files_indexed_in_another_order_beside_a_view",
     [](const Source&) { return filesIndexedInAnotherOrder + aViewOfAnotherProgram; },
     {},
     QStringLiteral("view shotNames")},
    {"file_stored_twice_with_both_entries_in_its_unique_index",
     [](const Source&) { return fileStoredTwiceWithItsEntries; },
     Refusal{Kind::changedOutside,
             QStringLiteral("Its table captureFile is damaged: UNIQUE constraint failed: captureFile.path.")},
     {}},
    {"file_stored_twice_with_both_entries_in_its_unique_index_beside_a_view",
     [](const Source&) { return fileStoredTwiceWithItsEntries + aViewOfAnotherProgram; },
     Refusal{Kind::changedOutside,
             QStringLiteral("Its table captureFile is damaged: UNIQUE constraint failed: captureFile.path.")},
     {}},
    {"nickname_held_twice_past_its_unique_index",
     [](const Source&) { return nicknameHeldTwice; },
     Refusal{Kind::changedOutside,
             QStringLiteral("Its table shotlist is damaged: UNIQUE constraint failed: shotlist.nickname.")},
     {}},
};

// A shot without a name as shotWithoutAName stores it, with the rest of the schema kept
// byte for byte (the nickname's declaration included): the file is copied page by page.
const QString shotWithoutANameAsDeclared = storedUnderALooserDeclaration(
    QStringLiteral("shotlist"), QStringLiteral("name TEXT NOT NULL UNIQUE, setList"),
    QStringLiteral("name TEXT UNIQUE, setList"),
    QStringLiteral("INSERT INTO shotlist (id, name, status) VALUES (10, NULL, 0);"));

// An output file stored without a path under a declaration that refuses it.
const QString outputFileWithoutAPath = storedUnderALooserDeclaration(
    QStringLiteral("outputFile"), QStringLiteral("path TEXT NOT NULL UNIQUE ON CONFLICT REPLACE"),
    QStringLiteral("path TEXT UNIQUE ON CONFLICT REPLACE"),
    QStringLiteral("INSERT INTO outputFile (id, path, fileExists) VALUES (10, NULL, 0);"));

// Damage in several tables of a copied file: the refusal names what the first table in
// the file's order shows, its quick check before its indexes, whatever the others show.
const OpenCase damagesInSeveralTables[] = {
    {"a_file_stored_twice_before_an_output_file_without_a_path",
     [](const Source&) { return fileStoredTwice + outputFileWithoutAPath; },
     Refusal{Kind::changedOutside,
             QStringLiteral("Its table captureFile is damaged: UNIQUE constraint failed: captureFile.path.")},
     {}},
    {"a_shot_without_a_name_before_a_file_stored_twice",
     [](const Source&) { return shotWithoutANameAsDeclared + fileStoredTwice; },
     Refusal{Kind::changedOutside,
             QStringLiteral("Rows of its table shotlist don’t fit this version’s shotlist: "
                            "NULL value in shotlist.name.")},
     {}},
    {"files_missing_from_their_index_before_an_output_file_without_a_path",
     [](const Source&) { return filesMissingFromTheirIndex + outputFileWithoutAPath; },
     Refusal{Kind::changedOutside, QStringLiteral("Rows of its table outputFile don’t fit this version’s "
                                                  "shotlist: NULL value in outputFile.path.")},
     {}},
};

// Documents the two builds before this one saved: their extra tables were this
// project's own, and what they held is made again as the document is worked on.
const OpenCase earlierBuilds[] = {
    {"saved_with_v8",
     [](const Source&) {
         return sql(
             "DELETE FROM grdb_migrations WHERE identifier IN ('v8', 'v9'); DROP TABLE IF EXISTS watchGap; "
             "DROP TABLE IF EXISTS countedFolder; CREATE TABLE watchGap (folder TEXT PRIMARY KEY NOT "
             "NULL, since DATETIME NOT NULL); INSERT INTO watchGap VALUES ('/Volumes/Card', "
             "'2024-05-01 10:00:00'); INSERT INTO grdb_migrations VALUES ('v8');");
     },
     {},
     {}},
    {"saved_with_v9",
     [](const Source&) {
         return sql(
             "DELETE FROM grdb_migrations WHERE identifier IN ('v8', 'v9'); DROP TABLE IF EXISTS watchGap; "
             "DROP TABLE IF EXISTS countedFolder; CREATE TABLE watchGap (folder TEXT PRIMARY KEY NOT "
             "NULL, since DATETIME NOT NULL); CREATE TABLE countedFolder (id INTEGER PRIMARY KEY CHECK "
             "(id = 1), folder TEXT NOT NULL, fileSystem TEXT); INSERT INTO countedFolder VALUES (1, "
             "'/Volumes/Card', 'ext4'); INSERT INTO grdb_migrations VALUES ('v8'), ('v9');");
     },
     {},
     {}},
    {"saved_with_v8_holding_many_gaps",
     [](const Source&) {
         return sql(
             "CREATE TABLE watchGap (folder TEXT PRIMARY KEY NOT NULL, since DATETIME NOT NULL); WITH "
             "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) INSERT INTO "
             "watchGap SELECT 'Folder ' || i, '2024-05-01 10:00:00' FROM n; INSERT INTO grdb_migrations "
             "VALUES ('v8');");
     },
     {},
     {}},
};

// Tables of the retired migrations' names that those migrations did not make: another
// program's, whose rows a save would lose.
const OpenCase retiredNamesOfAnotherProgram[] = {
    {"watch_gap_without_its_migration",
     [](const Source&) {
         return sql("CREATE TABLE watchGap (folder TEXT PRIMARY KEY NOT NULL, since DATETIME NOT NULL); WITH "
                    "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) INSERT INTO "
                    "watchGap SELECT 'Folder ' || i, '2024-05-01 10:00:00' FROM n;");
     },
     Refusal{
         Kind::unknownParts,
         QStringLiteral("It holds parts this version doesn’t know: watchGap. Saving it here would lose what "
                        "they hold.")},
     {}},
    {"watch_gap_of_another_shape",
     [](const Source&) {
         return sql("CREATE TABLE watchGap (folder TEXT PRIMARY KEY NOT NULL, since DATETIME NOT NULL, note "
                    "TEXT); INSERT INTO grdb_migrations VALUES ('v8');");
     },
     Refusal{
         Kind::unknownParts,
         QStringLiteral("It holds parts this version doesn’t know: watchGap. Saving it here would lose what "
                        "they hold.")},
     {}},
    {"watch_gap_spelt_otherwise",
     [](const Source&) {
         return sql(
             "CREATE TABLE WatchGap (folder TEXT PRIMARY KEY NOT NULL, since DATETIME NOT NULL); INSERT "
             "INTO grdb_migrations VALUES ('v8');");
     },
     Refusal{
         Kind::unknownParts,
         QStringLiteral("It holds parts this version doesn’t know: WatchGap. Saving it here would lose what "
                        "they hold.")},
     {}},
    {"counted_folder_beside_only_the_earlier_migration",
     [](const Source&) {
         return sql(
             "CREATE TABLE watchGap (folder TEXT PRIMARY KEY NOT NULL, since DATETIME NOT NULL); CREATE "
             "TABLE countedFolder (id INTEGER PRIMARY KEY CHECK (id = 1), folder TEXT NOT NULL, "
             "fileSystem TEXT); INSERT INTO grdb_migrations VALUES ('v8');");
     },
     Refusal{
         Kind::unknownParts,
         QStringLiteral("It holds parts this version doesn’t know: countedFolder. Saving it here would lose "
                        "what they hold.")},
     {}},
    {"counted_folder_of_another_shape",
     [](const Source&) {
         return sql("CREATE TABLE countedFolder (id INTEGER PRIMARY KEY, folder TEXT NOT NULL, fileSystem "
                    "TEXT); INSERT INTO countedFolder VALUES (1, '/Volumes/Card', 'ext4'), (2, "
                    "'/Volumes/Other', 'ext4'); INSERT INTO grdb_migrations VALUES ('v8'), ('v9');");
     },
     Refusal{
         Kind::unknownParts,
         QStringLiteral("It holds parts this version doesn’t know: countedFolder. Saving it here would lose "
                        "what they hold.")},
     {}},
};

std::string caseName(const testing::TestParamInfo<OpenCase>& info) {
    return info.param.name;
}

// A shot another program deleted with foreign keys off (the sqlite3 shell starts so)
// leaves its capture files behind. The document opens with them as files of no shot, as
// an assignment leaves the files no shot claims, says so once, and leaves the file as it
// was until it is saved; every other row is the file's.
TEST_F(ShotlistImport, CaptureFilesOfAShotThatIsGoneOpenAsFilesOfNoShotToldOnce) {
    struct Way {
        const char* name;
        QString change;
        // The paths of the files of no shot once open.
        QStringList unassigned;
        QString notice;
    };
    const QString shotGone = QStringLiteral(
        "PRAGMA foreign_keys = OFF; DELETE FROM shotlist WHERE id = (SELECT min(id) FROM shotlist);");
    const QStringList filesOfA{QStringLiteral("A/A_0001.CR3"), QStringLiteral("A/A_0002.CR3"),
                               QStringLiteral("Loose.CR3")};
    const QString twoFiles = QStringLiteral("lists 2 capture files of shots it no longer holds.");
    const Way ways[] = {
        {"shot_deleted", shotGone, filesOfA, twoFiles},
        {"shot_deleted_beside_a_view", shotGone + aViewOfAnotherProgram, filesOfA, twoFiles},
        // The references are read again once an index is made again.
        {"file_of_a_shot_never_held_beside_files_missing_from_their_index",
         filesMissingFromTheirIndex +
             QStringLiteral(
                 "PRAGMA foreign_keys = OFF; UPDATE captureFile SET shotlistId = 999 WHERE id = 3;"),
         {QStringLiteral("B/B_0001.CR3"), QStringLiteral("Loose.CR3")},
         QStringLiteral("lists a capture file of a shot it no longer holds.")},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        SharedController controller;
        const QString path = changedCopy(way.name, way.change);
        Platform::Document* document = openedUnchanged(*controller, path);
        ASSERT_NE(document, nullptr);
        std::vector<Platform::Document::Notice> told;
        for (Platform::Document::Notice& notice : document->takeOpenNotices()) {
            if (notice.text.contains(QStringLiteral("capture file"))) {
                told.push_back(std::move(notice));
            }
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].text, QStringLiteral("“%1” %2").arg(QFileInfo(path).fileName(), way.notice));
        EXPECT_EQ(told[0].detail,
                  QStringLiteral("Tessery shows them among the files of no shot, in Unassigned Files."));
        Platform::Sql::DatabaseQueue& copy = shotlist(document).worker()->dbQueue();
        // The file's rows, its files of shots that are gone as files of no shot.
        auto expected = copy.read([&](Database& ours) {
            return readFileDatabase(path, [&](Database& theirs) {
                auto rows = rowsOf(theirs, ours);
                rows[QStringLiteral("captureFile")] = quotedRows(
                    theirs,
                    QStringLiteral("(SELECT *, CASE WHEN shotlistId IN (SELECT id FROM shotlist) THEN "
                                   "shotlistId END AS assigned FROM captureFile ORDER BY rowid)"),
                    columnsOf(ours, QStringLiteral("captureFile"))
                        .replaceInStrings(QRegularExpression(QStringLiteral("^shotlistId$")),
                                          QStringLiteral("assigned")));
                return rows;
            });
        });
        copy.read([&](Database& db) {
            EXPECT_EQ(rowsOf(db, db), expected);
            EXPECT_EQ(listOf(db.fetchValues<QString>(QStringLiteral(
                          "SELECT path FROM captureFile WHERE shotlistId IS NULL ORDER BY path"))),
                      way.unassigned);
            EXPECT_TRUE(db.fetchAll(QStringLiteral("PRAGMA foreign_key_check")).empty());
            EXPECT_EQ(db.fetchValue<QString>(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        });
        ASSERT_TRUE(controller->save(*document));
        EXPECT_EQ(
            readFileDatabase(path,
                             [](Database& db) {
                                 return listOf(db.fetchValues<QString>(QStringLiteral(
                                     "SELECT path FROM captureFile WHERE shotlistId IS NULL ORDER BY path")));
                             }),
            way.unassigned);
        controller->discard(*document);
    }
}

INSTANTIATE_TEST_SUITE_P(HonestSpellings, ShotlistImport, testing::ValuesIn(honestSpellings), caseName);
INSTANTIATE_TEST_SUITE_P(ChangedMeanings, ShotlistImport, testing::ValuesIn(changedMeanings), caseName);
INSTANTIATE_TEST_SUITE_P(Triggers, ShotlistImport, testing::ValuesIn(triggers), caseName);
INSTANTIATE_TEST_SUITE_P(Refusals, ShotlistImport, testing::ValuesIn(refusals), caseName);
INSTANTIATE_TEST_SUITE_P(EarlierBuilds, ShotlistImport, testing::ValuesIn(earlierBuilds), caseName);
INSTANTIATE_TEST_SUITE_P(DamagedIndexes, ShotlistImport, testing::ValuesIn(damagedIndexes), caseName);
INSTANTIATE_TEST_SUITE_P(DamagesInSeveralTables, ShotlistImport, testing::ValuesIn(damagesInSeveralTables),
                         caseName);
INSTANTIATE_TEST_SUITE_P(RetiredNamesOfAnotherProgram, ShotlistImport,
                         testing::ValuesIn(retiredNamesOfAnotherProgram), caseName);

// A document of each earlier version, as its migrations wrote it (one of them with a
// trigger on what the later migrations write): it opens with its rows, migrated to this
// version, its old folder paths made bookmarks beside the document.
TEST(ShotlistImportVersions, EachEarlierVersionOpensWithItsRowsAndIsMigrated) {
    QTemporaryDir folder;
    SharedController controller;
    const QString capture = folder.filePath(QStringLiteral("Capture"));
    const QString output = folder.filePath(QStringLiteral("Output"));
    ASSERT_TRUE(QDir().mkpath(capture));
    ASSERT_TRUE(QDir().mkpath(output));
    QStringList versions;
    for (int version = 1; version <= 7; ++version) {
        SCOPED_TRACE(version);
        versions << QStringLiteral("v%1").arg(version);
        const QString path = folder.filePath(QStringLiteral("Version %1.shotlist").arg(version));
        {
            Platform::Sql::DatabaseQueue queue(path, Keelstone::SessionRepository::configuration());
            Keelstone::SessionRepository(queue).makeMigrator().only(versions).migrate(queue);
            queue.write([&](Database& db) {
                db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('Old Shot')"));
                db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize, shotlistId) VALUES "
                                          "('Old Shot/Old Shot_0001.CR3', 300, 1)"));
                if (version <= 3) {
                    db.execute(QStringLiteral("INSERT INTO documentSettings (id, captureFolderPath, "
                                              "outputFolderPath, testFolderName) VALUES (1, ?, ?, 'Test')"),
                               {capture, output});
                } else {
                    db.execute(QStringLiteral(
                        "INSERT INTO documentSettings (id, testFolderName) VALUES (1, 'Test')"));
                }
            });
        }
        if (version == 6) {
            sqliteCli(path,
                      QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON grdb_migrations BEGIN DELETE FROM "
                                     "shotlist; END;"));
        }
        Platform::Document* document = openedUnchanged(*controller, path);
        ASSERT_NE(document, nullptr);
        shotlist(document).worker()->dbQueue().read([&](Database& db) {
            QStringList migrations =
                listOf(db.fetchValues<QString>(QStringLiteral("SELECT identifier FROM grdb_migrations")));
            migrations.sort();
            QStringList registered = Keelstone::SessionRepository(shotlist(document).worker()->dbQueue())
                                         .makeMigrator()
                                         .registeredIdentifiers();
            registered.sort();
            EXPECT_EQ(migrations, registered);
            EXPECT_EQ(quotedRows(db, QStringLiteral("shotlistOverview"),
                                 {QStringLiteral("name"), QStringLiteral("status"),
                                  QStringLiteral("fileCount"), QStringLiteral("fileSize")}),
                      QStringList{QStringLiteral("'Old Shot'|0|1|300")});
            EXPECT_EQ(db.fetchValue<QString>(QStringLiteral("SELECT testFolderName FROM documentSettings")),
                      QStringLiteral("Test"));
            EXPECT_EQ(
                db.fetchValue<bool>(QStringLiteral("SELECT captureFolderBookmark IS NOT NULL AND "
                                                   "outputFolderBookmark IS NOT NULL FROM documentSettings")),
                version <= 3);
        });
        controller->discard(*document);
    }
}

// An open that needs a temporary file, as making an index of many rows again sorts more
// than the copy's memory for it holds, where the disk of the folder for temporary files
// takes no new file: the open tells of that disk, never of the document's file, which
// can be read.
TEST(ShotlistImportTemporaryFiles, ATemporaryFileThatCannotBeMadeIsToldOfItsFolderNotOfTheDocument) {
    // Before any thread starts, so that the import's threads see the full disk too.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "no private mount namespace here";
    }
    const QString temporary = Platform::Sql::temporaryFolder();
    ASSERT_FALSE(temporary.isEmpty());
    QTemporaryDir folder;
    for (const QString& ours : {folder.path(), Tessery::WorkingCopy::folder()}) {
        if ((QFileInfo(ours).absoluteFilePath() + u'/').startsWith(temporary + u'/')) {
            GTEST_SKIP() << "the test's files are in the folder for temporary files";
        }
    }
    SharedController controller;
    const QString path = savedWithShots(*controller, folder.filePath(QStringLiteral("Shoot.shotlist")), 2);
    // 200,000 paths of 400 characters, in both cases: their index, made under another
    // collation, lists them unlike their rows, and sorting them again takes 80 MiB.
    sqliteCli(
        path,
        QStringLiteral(
            "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'path TEXT NOT "
            "NULL UNIQUE', 'path TEXT NOT NULL COLLATE NOCASE UNIQUE') WHERE name = 'captureFile'; "
            "PRAGMA schema_version = 1000; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
            "FROM n WHERE i < 200000) INSERT INTO captureFile (path, fileSize) SELECT "
            "printf('%s/%s_%07d.CR3', "
            "CASE WHEN i % 2 THEN 'a' ELSE 'B' END, hex(zeroblob(194)), i), i FROM n; UPDATE sqlite_master "
            "SET sql = replace(sql, ' COLLATE NOCASE', '') WHERE name = 'captureFile'; PRAGMA "
            "schema_version = 1001; PRAGMA writable_schema = OFF;"));
    // A disk of its own whose every file entry is taken.
    const QByteArray target = QFile::encodeName(temporary);
    ASSERT_EQ(::mount("tmpfs", target.constData(), "tmpfs", 0, "size=1m,nr_inodes=4"), 0);
    const auto unmount = qScopeGuard([&] { ::umount2(target.constData(), MNT_DETACH); });
    for (int made = 0;; ++made) {
        QFile filler(temporary + QStringLiteral("/filler-%1").arg(made));
        if (!filler.open(QIODevice::WriteOnly)) {
            ASSERT_GT(made, 0);
            break;
        }
    }
    const Platform::LogCapture log(QStringLiteral("Tessery"));
    const auto copy =
        Tessery::WorkingCopy::makeEmpty(QStringLiteral("Temporary"), QStringLiteral("shotlist"));
    try {
        Tessery::ShotlistImport::fill(path, copy->path());
        ADD_FAILURE() << "opened";
    } catch (const Tessery::ShotlistDocumentError& error) {
        EXPECT_EQ(error.kind(), Kind::workingCopyDisk);
        EXPECT_EQ(
            error.failureReason().toStdString(),
            QStringLiteral("The disk that holds the folder “%1”, where temporary files are made, is full.")
                .arg(temporary)
                .toStdString());
        EXPECT_EQ(error.recoverySuggestion().toStdString(), "Free some space on that disk, then try again.");
    } catch (const std::exception& error) {
        ADD_FAILURE() << "refused as " << error.what();
    }
    // SQLite's own words stay in the log.
    EXPECT_EQ(log.messages().filter(QStringLiteral("unable to open database file")).size(), 1)
        << log.messages().join(u'\n').toStdString();
}

} // namespace
