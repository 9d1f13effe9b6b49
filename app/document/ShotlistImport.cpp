#include "app/document/ShotlistImport.h"

#include "app/data/formatting/NumberFormat.h"
#include "app/document/BetweenCommits.h"
#include "app/document/ListedNames.h"
#include "app/document/ReadMoment.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/SideBySideReads.h"
#include "app/document/WorkingCopy.h"
#include "platform/concurrency/StopToken.h"
#include "platform/concurrency/WorkProgress.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseFileCopy.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/IndexAgreement.h"
#include "platform/sql/InterruptWhenStopped.h"
#include "platform/sql/OpenFailureWords.h"
#include "platform/sql/Statement.h"
#include "platform/sql/TemporaryFileWords.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/database/UnreadableColumn.h"
#include "session_core/indexing/Progress.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <numeric>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Tessery::ShotlistImport {

namespace {

using Kind = ShotlistDocumentError::Kind;
using Platform::Sql::Database;
using Platform::Sql::DatabaseError;
using Platform::Sql::quoteIdentifier;

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("ShotlistImport"));
    return instance;
}

const QString source = QStringLiteral("source");
// The copy's cache while it is written: 64 MiB.
const QString largeCache = QStringLiteral("PRAGMA main.cache_size = -65536");
// What of a page-by-page open the copy is, as far as its progress shows: the checks of
// the copy are the rest.
constexpr double copyShare = 0.4;
// A cache for a pass that reads or writes each page once: 256 KiB. A larger one would
// only touch more memory afresh, which costs more than the pages cost to read.
const QString smallCache = QStringLiteral("PRAGMA main.cache_size = -256");
const QString migrationsTable = QStringLiteral("grdb_migrations");

// Earlier builds of this project recorded these migrations, each of which made one
// table; what it held is made again as a document is worked on, so an import leaves it
// out.
struct RetiredTable {
    QString migration;
    QString name;
    // The migration's statement, as SQLite stores it.
    QString statement;
};

const RetiredTable retiredTables[] = {
    {QStringLiteral("v8"), QStringLiteral("watchGap"),
     QStringLiteral("CREATE TABLE watchGap (folder TEXT PRIMARY KEY NOT NULL, since DATETIME NOT NULL)")},
    {QStringLiteral("v9"), QStringLiteral("countedFolder"),
     QStringLiteral("CREATE TABLE countedFolder (id INTEGER PRIMARY KEY CHECK (id = 1), folder TEXT NOT "
                    "NULL, fileSystem TEXT)")},
};
const QStringList retiredMigrations{QStringLiteral("v8"), QStringLiteral("v9")};

// SQLite compares names without regard to ASCII case.
QString folded(const QString& name) {
    QString lowered = name;
    for (QChar& character : lowered) {
        if (character >= u'A' && character <= u'Z') {
            character = QChar(character.unicode() + (u'a' - u'A'));
        }
    }
    return lowered;
}

bool exists(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Bytes 18 and 19 of the header are 2 in a file in write-ahead-log mode.
bool inWriteAheadLogMode(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.at(18) == 2 && header.at(19) == 2;
}

bool isEmptyFile(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_size == 0;
}

// Whether SQLite cannot take its locks on a file in WAL mode there: they need the log
// and the shared-memory file beside it, which a read-only mount, or a folder the user
// cannot write, keeps from being made.
bool lockedReadImpossible(const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    struct statvfs disk {};
    if (::statvfs(path.constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0) {
        return true;
    }
    return ::access(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), W_OK) != 0;
}

// The text encoding the file's header records (bytes 56 to 59): 2 and 3 are UTF-16,
// little- and big-endian; anything else is read as SQLite's default, UTF-8.
QString textEncodingOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray header = file.read(60);
    if (header.size() != 60 || header.at(56) != 0 || header.at(57) != 0 || header.at(58) != 0) {
        return {};
    }
    switch (header.at(59)) {
    case 2:
        return QStringLiteral("UTF-16le");
    case 3:
        return QStringLiteral("UTF-16be");
    default:
        return {};
    }
}

// The copy takes the file's text encoding, as a copy of its bytes would: SQLite attaches
// and backs up only databases of one encoding. Set before the copy holds anything.
void takeTheTextEncodingOf(Database& db, const QString& file) {
    if (const QString encoding = textEncodingOf(file); !encoding.isEmpty()) {
        db.execute(QStringLiteral("PRAGMA main.encoding = '%1'").arg(encoding));
    }
}

// Whether the file is read without SQLite's locks: a file in WAL mode with no log beside
// it where those locks cannot be taken. Nothing then keeps another program from writing
// it meanwhile (through another mount of the same disk, as another user), so what was
// read is proven afterwards to be one moment of it (see fill).
bool readsWithoutLocks(const QString& file) {
    return inWriteAheadLogMode(file) && !exists(file + QStringLiteral("-wal")) && lockedReadImpossible(file);
}

// Whether SQLite's locks on the file reach other programs. Through FUSE they stay with
// the mount (bindfs, for one, keeps them from the disk it shows), and a program writing
// the disk beneath meets none of them: a read there is proven like one without locks.
bool locksReachOtherPrograms(const QString& file) {
    constexpr long fuse = 0x65735546;
    struct statfs disk {};
    return ::statfs(QFile::encodeName(file).constData(), &disk) != 0 || disk.f_type != fuse;
}

// The file read-only, under SQLite's own locks where they can be taken: another program
// may write it while it is read, and only those locks make what is read one moment of it
// (a table and its indexes alike).
QString sourceUri(const QString& file, bool withoutLocks) {
    QString uri = QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded()) +
                  QStringLiteral("?mode=ro");
    if (withoutLocks) {
        uri += QStringLiteral("&immutable=1");
    }
    return uri;
}

struct TableEntry {
    QString name;
    QString type;
    // Where the schema lists it: the order in which the schema's statements made it.
    int position = 0;
};

// Tables and views of `schema` by folded name, typed as SQLite's table list types them
// ("table", "view", "virtual"), from the schema's own entries: the table list works out
// each view's columns, which for thousands of views takes longer than the whole open.
// No table of this version's has a name a virtual table's shadow tables take.
QHash<QString, TableEntry> tablesOf(Database& db, const QString& schema) {
    QHash<QString, TableEntry> tables;
    for (const auto& row : db.fetchAll(
             QStringLiteral("SELECT CAST(name AS TEXT), CASE WHEN type = 'view' THEN 'view' WHEN sql "
                            "LIKE 'CREATE VIRTUAL %' THEN 'virtual' ELSE 'table' END FROM %1.sqlite_master "
                            "WHERE type IN ('table', 'view') AND name IS NOT NULL ORDER BY rowid")
                 .arg(schema))) {
        const QString name = row.get<QString>(0);
        tables.insert(folded(name), {name, row.get<QString>(1), int(tables.size())});
    }
    return tables;
}

struct Column {
    QString name;
    // Non-zero for a column computed rather than stored (generated, or a virtual
    // table's hidden one).
    int hidden;
};

std::vector<Column> columnsOf(Database& db, const QString& schema, const QString& table) {
    std::vector<Column> columns;
    for (const auto& row :
         db.fetchAll(QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?, ?)"), {table, schema})) {
        columns.push_back({row.get<QString>(0), int(row.get<std::int64_t>(1))});
    }
    return columns;
}

// Whether `table` (folded) is one SQLite or the migrator keeps.
bool isBookkeeping(const QString& table) {
    return table.startsWith(QStringLiteral("sqlite_")) || table == migrationsTable;
}

// The folded names of the retired tables the file holds as this project's migrations
// made them, in a file that records those migrations: left out without a word. A table
// of such a name in any other shape, or beside no record of its migration, is another
// program's, unknown here.
QSet<QString> ownRetiredTables(Database& db, const QStringList& recorded) {
    QSet<QString> own;
    for (const RetiredTable& table : retiredTables) {
        if (recorded.contains(table.migration) &&
            db.fetchOne(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ? AND "
                                       "sql = ?")
                            .arg(source),
                        {table.name, table.statement})) {
            own.insert(folded(table.name));
        }
    }
    return own;
}

std::optional<std::int64_t> outputViewId(const QString& name) {
    static const QRegularExpression shape(QStringLiteral("\\AoutputCount_([0-9]{1,18})\\z"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto match = shape.match(name);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).toLongLong();
}

QString listed(const QStringList& names) {
    return listedNames(names);
}

void attach(Database& db, const QString& uri) {
    db.execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(source), {uri});
}

void detach(Database& db) {
    db.execute(QStringLiteral("DETACH DATABASE %1").arg(source));
}

// The migrations the file records, after the file shows it is a shotlist.
QStringList recordedMigrations(Database& db) {
    // Reading the schema tells a file that is no database, or one SQLite cannot read.
    db.execute(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(source));
    const auto tables = tablesOf(db, source);
    const auto bookkeeping = tables.constFind(migrationsTable);
    if (bookkeeping == tables.constEnd() || bookkeeping->type != QStringLiteral("table")) {
        throw ShotlistDocumentError(Kind::notAShotlist, QStringLiteral("The file holds no shotlist."));
    }
    QStringList recorded;
    for (QString& identifier : db.fetchValues<QString>(
             QStringLiteral("SELECT CAST(identifier AS TEXT) FROM %1.%2 WHERE identifier IS NOT NULL")
                 .arg(source, quoteIdentifier(bookkeeping->name)))) {
        recorded << std::move(identifier);
    }
    if (!recorded.contains(QStringLiteral("v1"))) {
        throw ShotlistDocumentError(Kind::notAShotlist, QStringLiteral("The file holds no shotlist."));
    }
    return recorded;
}

// One table this version makes, with the file's spelling of it and of its columns.
struct ImportedTable {
    QString name;
    QString sourceName;
    QStringList columns;
    QStringList sourceColumns;
    // Whether the file's columns are this version's, in the same order.
    bool inOurOrder;
};

// Matches the file's tables and columns with those this version makes at the file's
// migrations, but for this project's retired tables (`retired`, folded); refuses what a
// save would lose, what is missing and what is computed.
std::vector<ImportedTable> matchTables(Database& db, const QSet<QString>& retired) {
    const auto made = tablesOf(db, QStringLiteral("main"));
    const auto found = tablesOf(db, source);
    QStringList unknown;
    QStringList missing;
    QStringList computed;
    std::vector<ImportedTable> tables;
    for (auto entry = found.constBegin(); entry != found.constEnd(); ++entry) {
        if (entry->type == QStringLiteral("view") || isBookkeeping(entry.key()) ||
            retired.contains(entry.key())) {
            continue;
        }
        const auto ours = made.constFind(entry.key());
        if (ours == made.constEnd() || ours->type != QStringLiteral("table")) {
            unknown << entry->name;
        } else if (entry->type != QStringLiteral("table")) {
            computed << entry->name;
        }
    }
    for (auto entry = made.constBegin(); entry != made.constEnd(); ++entry) {
        if (entry->type != QStringLiteral("table") || isBookkeeping(entry.key())) {
            continue;
        }
        const auto theirs = found.constFind(entry.key());
        if (theirs == found.constEnd() || theirs->type == QStringLiteral("view")) {
            missing << entry->name;
            continue;
        }
        if (theirs->type != QStringLiteral("table")) {
            continue;
        }
        const std::vector<Column> theirOrder = columnsOf(db, source, theirs->name);
        const std::vector<Column> ourOrder = columnsOf(db, QStringLiteral("main"), entry->name);
        const auto foldedName = [](const Column& column) { return folded(column.name); };
        const bool inOurOrder = std::ranges::equal(theirOrder, ourOrder, {}, foldedName, foldedName);
        ImportedTable table{entry->name, theirs->name, {}, {}, inOurOrder};
        QHash<QString, Column> theirColumns;
        for (const Column& column : theirOrder) {
            theirColumns.insert(folded(column.name), column);
        }
        for (const Column& column : ourOrder) {
            const auto match = theirColumns.constFind(folded(column.name));
            if (match == theirColumns.constEnd()) {
                missing << entry->name + u'.' + column.name;
                continue;
            }
            if (match->hidden != 0) {
                computed << entry->name + u'.' + column.name;
            }
            table.columns << column.name;
            table.sourceColumns << match->name;
            theirColumns.remove(match.key());
        }
        for (const Column& column : std::as_const(theirColumns)) {
            unknown << theirs->name + u'.' + column.name;
        }
        tables.push_back(std::move(table));
    }
    // In the order this version's schema makes them, not the hash's, which changes from
    // run to run: of two damaged tables, the alert names the same one each time.
    std::ranges::sort(tables, {},
                      [&](const ImportedTable& table) { return made.value(folded(table.name)).position; });
    if (!unknown.isEmpty()) {
        throw ShotlistDocumentError(Kind::unknownParts,
                                    QStringLiteral("It holds parts this version doesn’t know: %1. Saving it "
                                                   "here would lose what they hold.")
                                        .arg(listed(unknown)));
    }
    if (!missing.isEmpty()) {
        throw ShotlistDocumentError(
            Kind::incomplete, QStringLiteral("Parts of the shotlist are missing: %1.").arg(listed(missing)));
    }
    if (!computed.isEmpty()) {
        throw ShotlistDocumentError(
            Kind::changedOutside,
            QStringLiteral("It computes what this version stores: %1.").arg(listed(computed)));
    }
    return tables;
}

QString columnList(const QStringList& columns) {
    QStringList quoted;
    for (const QString& column : columns) {
        quoted << quoteIdentifier(column);
    }
    return quoted.join(QStringLiteral(", "));
}

ShotlistDocumentError rowsThatDoNotFit(const QString& table, const QString& finding) {
    return ShotlistDocumentError(
        Kind::changedOutside,
        QStringLiteral("Rows of its table %1 don’t fit this version’s shotlist: %2.").arg(table, finding));
}

// Refuses the file when `error` is a row of `table` that this version's constraints
// refuse; other errors are the caller's to pass on.
void refuseRowsThatDoNotFit(const QString& table, const DatabaseError& error) {
    if (error.resultCode() == SQLITE_CONSTRAINT || error.resultCode() == SQLITE_MISMATCH) {
        throw rowsThatDoNotFit(table, error.message());
    }
}

// One of this version's own indexes: made by its statement, not by SQLite for a
// UNIQUE or PRIMARY KEY constraint.
struct MadeIndex {
    QString name;
    QString table;
    QString statement;
};

// What a quick check of `table` finds against its declaration: "ok" when nothing.
QString quickCheckFinding(Database& db, const QString& table) {
    return db.fetchValue<QString>(QStringLiteral("PRAGMA main.quick_check(%1)").arg(quoteIdentifier(table)))
        .value_or(QString());
}

void refuseAQuickCheckFinding(const QString& table, const QString& finding) {
    if (finding != QStringLiteral("ok")) {
        throw rowsThatDoNotFit(table, finding);
    }
}

// Refuses the copy when a quick check of `table` finds what its declaration refuses.
void refuseWhatTheQuickCheckFinds(Database& db, const QString& table) {
    refuseAQuickCheckFinding(table, quickCheckFinding(db, table));
}

// The reading of a table's rows and indexes that makeIndexesFromRows takes.
struct TableCheck {
    QString table;
    // Whether the reading counts the rows whose values this version would not write.
    bool judgesValues;
    Platform::Sql::TableAndIndexesReading reading;
};

TableCheck
planTableCheck(Database& db, const QString& table,
               std::int64_t rowsPerRead = Platform::Sql::TableAndIndexesReading::defaultRowsPerRead) {
    const QString written = Keelstone::writtenValuesCondition(db, QStringLiteral("main"), table);
    QStringList conditions;
    if (!written.isEmpty()) {
        conditions << QStringLiteral("NOT (%1)").arg(written);
    }
    return {
        table, !written.isEmpty(),
        Platform::Sql::TableAndIndexesReading(db, QStringLiteral("main"), table, conditions, rowsPerRead)};
}

// Takes what `check`'s reads found, as makeIndexesFromRows says; returns whether an index
// was made again.
bool takeTableCheck(Database& db, const TableCheck& check, QSet<QString>& writtenOnly) {
    const Platform::Sql::TableReading reading = check.reading.result();
    if (check.judgesValues && reading.counts.front() == 0) {
        writtenOnly.insert(check.table);
    }
    for (const QString& index : reading.indexesUnlikeTheRows) {
        try {
            db.execute(QStringLiteral("REINDEX main.%1").arg(quoteIdentifier(index)));
        } catch (const DatabaseError& error) {
            if (error.resultCode() == SQLITE_CONSTRAINT) {
                throw ShotlistDocumentError(
                    Kind::changedOutside,
                    QStringLiteral("Its table %1 is damaged: %2.").arg(check.table, error.message()));
            }
            throw;
        }
    }
    return !reading.indexesUnlikeTheRows.isEmpty();
}

// No index of the file is taken as it is: each of `table`'s is compared with its rows,
// and one that may hold anything else is made again from them, so that an index entry
// the file lacks, or keeps for a row that changed, is never read. Rows that break a
// UNIQUE index were kept from each other only by index entries the file lacks, or by
// entries out of order: the file is damaged there and is refused. The same reading of
// the table tells whether its values are all as this version writes them; the table
// then goes into `writtenOnly`. Returns whether an index was made again.
bool makeIndexesFromRows(Database& db, const QString& table, QSet<QString>& writtenOnly) {
    TableCheck check = planTableCheck(db, table, Platform::Sql::TableAndIndexesReading::allRowsInOneRead);
    for (std::size_t which = 0; which < check.reading.readCount(); ++which) {
        check.reading.read(db, which);
    }
    return takeTableCheck(db, check, writtenOnly);
}

std::vector<Platform::Sql::Row> foreignKeyViolations(Database& db) {
    return db.fetchAll(QStringLiteral("PRAGMA main.foreign_key_check"));
}

// What the references' check found that the document opens with.
struct Dangling {
    // Output files whose capture file or pattern is gone.
    std::int64_t outputFiles = 0;
    // Capture files (their rowids) whose shot is gone.
    std::vector<std::int64_t> filesOfShotsGone;
};

// Rows that refer to rows another program deleted with foreign keys off (the sqlite3
// shell starts so). Output files are derived data: one whose capture file or pattern is
// gone belongs to no shot, and is kept as the file holds it. A capture file whose shot
// is gone is a file no shot claims. Both are counted for the user to be told. A row of
// any other table that refers to nothing refuses the file.
Dangling danglingRows(const std::vector<Platform::Sql::Row>& violations) {
    static const QString outputFiles = QStringLiteral("outputfile");
    static const QString captureFiles = QStringLiteral("capturefile");
    static const QString shots = QStringLiteral("shotlist");
    QSet<std::int64_t> outputRows;
    QSet<std::int64_t> fileRows;
    for (const auto& violation : violations) {
        const QString table = violation.get<QString>(u"table");
        if (folded(table) == outputFiles) {
            outputRows.insert(violation.get<std::int64_t>(u"rowid"));
        } else if (folded(table) == captureFiles && folded(violation.get<QString>(u"parent")) == shots) {
            fileRows.insert(violation.get<std::int64_t>(u"rowid"));
        } else {
            throw ShotlistDocumentError(
                Kind::changedOutside,
                QStringLiteral("Rows of its table %1 refer to rows of %2 that it doesn’t hold.")
                    .arg(table, violation.get<QString>(u"parent")));
        }
    }
    Dangling dangling{outputRows.size(), {fileRows.begin(), fileRows.end()}};
    std::ranges::sort(dangling.filesOfShotsGone);
    return dangling;
}

Dangling danglingRows(Database& db) {
    return danglingRows(foreignKeyViolations(db));
}

// The capture files whose shot is gone become files of no shot in the copy, as an
// assignment leaves the files no shot claims: none is kept waiting for a shot that
// takes the gone one's id. The user's file keeps them until the document is saved.
void unassignFilesOfShotsGone(Database& db, const std::vector<std::int64_t>& rows) {
    if (rows.empty()) {
        return;
    }
    db.inTransaction([&] {
        Platform::Sql::Statement& unassign = db.cachedStatement(
            QStringLiteral("UPDATE main.captureFile SET shotlistId = NULL WHERE rowid = ?"));
        for (const std::int64_t row : rows) {
            unassign.execute({row});
        }
    });
}

// Refuses a copy whose rows hold values this version cannot read: a window would fail
// on every fetch that meets one and show the shotlist emptier than the file. The tables
// of `writtenOnly` were found to hold only values this version writes.
void refuseUnreadableValues(Database& db, const QSet<QString>& writtenOnly) {
    QStringList found;
    for (const Keelstone::UnreadableColumn& column :
         Keelstone::unreadableColumns(db, QStringLiteral("main"), writtenOnly)) {
        found << QStringLiteral("table %1, column %2 (%3 %4)")
                     .arg(column.table, column.column, formatCount(column.rows),
                          column.rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    }
    if (!found.isEmpty()) {
        throw ShotlistDocumentError(Kind::unreadableValues,
                                    QStringLiteral("They are in %1.").arg(found.join(QStringLiteral("; "))));
    }
}

// Each table's rows under this version's constraints: the statement's own conflict
// clause (ABORT) overrides the tables' REPLACE and ROLLBACK, so that no row of the file
// silently takes another's place. Rows are read from the file's tables (NOT INDEXED),
// never through its indexes.
//
// A table whose columns are ours in our order is copied whole (INSERT ... SELECT *).
// Where SQLite finds the file's declaration of it and of its indexes equal to ours, it
// copies the stored records and index entries as they are, several times faster than
// row by row; otherwise the same statement inserts row by row under our constraints.
// This version's indexes stay in place for such a table: the copy fills them from the
// file's, and once the rows are in each is compared with them and made again from them
// unless it agrees entry for entry. Copied records were checked against the file's
// declarations, equal to ours, as they were written; only a damaged file, or one whose
// schema was edited in place, holds rows that break them. A quick check of the copy
// finds NULLs and CHECKs broken and records SQLite cannot read; the comparison, or
// making an index again, finds rows that break a UNIQUE one.
//
// Any other table's rows are inserted column by column. This version's own indexes on
// it are made again, by the same statements, once the rows are in: SQLite builds an
// index from the sorted rows far faster than row by row, and a unique one refuses
// duplicates alike. The indexes of UNIQUE and PRIMARY KEY constraints stay and check
// each row as it comes.
Dangling copyRows(Database& db, const std::vector<ImportedTable>& tables, QSet<QString>& writtenOnly,
                  bool& indexesMadeAgain) {
    QSet<QString> rowByRow;
    for (const ImportedTable& table : tables) {
        if (!table.inOurOrder) {
            rowByRow.insert(folded(table.name));
        }
    }
    std::vector<MadeIndex> indexes;
    for (const auto& row : db.fetchAll(QStringLiteral("SELECT name, tbl_name, sql FROM main.sqlite_master "
                                                      "WHERE type = 'index' AND sql IS NOT NULL"))) {
        MadeIndex index{row.get<QString>(0), row.get<QString>(1), row.get<QString>(2)};
        if (rowByRow.contains(folded(index.table))) {
            indexes.push_back(std::move(index));
        }
    }
    for (const MadeIndex& index : indexes) {
        db.execute(QStringLiteral("DROP INDEX main.%1").arg(quoteIdentifier(index.name)));
    }
    for (const ImportedTable& table : tables) {
        const QString statement =
            table.inOurOrder
                ? QStringLiteral("INSERT OR ABORT INTO main.%1 SELECT * FROM %2.%3 NOT INDEXED")
                      .arg(quoteIdentifier(table.name), source, quoteIdentifier(table.sourceName))
                : QStringLiteral("INSERT OR ABORT INTO main.%1 (%2) SELECT %3 FROM %4.%5 NOT INDEXED")
                      .arg(quoteIdentifier(table.name), columnList(table.columns),
                           columnList(table.sourceColumns), source, quoteIdentifier(table.sourceName));
        try {
            db.execute(statement);
        } catch (const DatabaseError& error) {
            refuseRowsThatDoNotFit(table.name, error);
            throw;
        }
    }
    for (const MadeIndex& index : indexes) {
        try {
            db.execute(index.statement);
        } catch (const DatabaseError& error) {
            refuseRowsThatDoNotFit(index.table, error);
            throw;
        }
    }
    for (const ImportedTable& table : tables) {
        if (table.inOurOrder) {
            refuseWhatTheQuickCheckFinds(db, table.name);
            indexesMadeAgain = makeIndexesFromRows(db, table.name, writtenOnly) || indexesMadeAgain;
        }
    }
    return danglingRows(db);
}

// Ids are never used twice: the file's counters go on where they were, also past rows
// that were deleted.
void continueCounters(Database& db, const std::vector<ImportedTable>& tables,
                      const QHash<QString, TableEntry>& found) {
    if (!found.contains(QStringLiteral("sqlite_sequence"))) {
        return;
    }
    QHash<QString, QString> names;
    for (const ImportedTable& table : tables) {
        names.insert(folded(table.name), table.name);
    }
    for (const auto& row : db.fetchAll(QStringLiteral("SELECT CAST(name AS TEXT), CAST(seq AS INTEGER) FROM "
                                                      "%1.sqlite_sequence WHERE name IS NOT NULL")
                                           .arg(source))) {
        const QString name = names.value(folded(row.get<QString>(0)));
        const auto counter = row.get<std::optional<std::int64_t>>(1);
        if (name.isEmpty() || !counter) {
            continue;
        }
        db.execute(QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                   {*counter, name});
        db.execute(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT ?, ? WHERE NOT "
                                  "EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE name = ?)"),
                   {name, *counter, name});
    }
}

// The views of the file's output patterns, made as this version makes them; and what
// else the file carries besides this version's schema, which is left out.
QStringList makeOutputViewsAndListTheRest(Database& db) {
    QSet<QString> ours;
    for (const auto& row : db.fetchAll(
             QStringLiteral("SELECT type, name FROM main.sqlite_master WHERE type IN ('index', 'view')"))) {
        ours.insert(row.get<QString>(0) + u' ' + folded(row.get<QString>(1)));
    }
    QStringList leftOut;
    for (const auto& row : db.fetchAll(QStringLiteral("SELECT CAST(type AS TEXT), CAST(name AS TEXT), sql IS "
                                                      "NULL FROM %1.sqlite_master")
                                           .arg(source))) {
        const QString type = folded(row.get<std::optional<QString>>(0).value_or(QString()));
        const QString name = row.get<std::optional<QString>>(1).value_or(QString());
        if (type == QStringLiteral("table") || ours.contains(type + u' ' + folded(name))) {
            continue;
        }
        // SQLite's own indexes, made for UNIQUE columns and primary keys, have no statement.
        if (type == QStringLiteral("index") && row.get<bool>(2)) {
            continue;
        }
        if (type == QStringLiteral("view")) {
            if (const auto id = outputViewId(name)) {
                const QString view = Keelstone::MatchingPattern::viewName(*id);
                if (!ours.contains(QStringLiteral("view ") + folded(view))) {
                    db.execute(Keelstone::MatchingPattern::viewDefinition(*id));
                    ours.insert(QStringLiteral("view ") + folded(view));
                }
                continue;
            }
        }
        leftOut << type + u' ' + name;
    }
    leftOut.sort();
    return leftOut;
}

// A schema as SQLite stores it: each entry's type, name, table and statement, each
// marked as present ("1…") or NULL ("0"), sorted.
using Schema = std::vector<QStringList>;

Schema schemaOf(Database& db) {
    Schema schema;
    for (const auto& row : db.fetchAll(QStringLiteral("SELECT CAST(type AS TEXT), CAST(name AS TEXT), "
                                                      "CAST(tbl_name AS TEXT), CAST(sql AS TEXT) FROM "
                                                      "main.sqlite_master"))) {
        QStringList entry;
        for (int column = 0; column < 4; ++column) {
            const auto value = row.get<std::optional<QString>>(column);
            entry << (value ? u'1' + *value : QStringLiteral("0"));
        }
        schema.push_back(std::move(entry));
    }
    std::sort(schema.begin(), schema.end());
    return schema;
}

std::optional<QString> drawnIdentifierDefault(Database& db) {
    return db.fetchValue<QString>(QStringLiteral("SELECT CAST(dflt_value AS TEXT) FROM "
                                                 "pragma_table_info('documentSettings', 'main') WHERE name = "
                                                 "'documentID'"));
}

// The settings table's default document identifier is drawn as its migration runs: the
// file's was drawn when the file was made, the copy's just now. Either leaves the
// document's meaning alone, so the copy's statement is compared with the file's drawn
// value in place of its own, where the file's is one such a migration draws.
void expectTheFilesDrawnIdentifier(Schema& expected, Database& copy, Database& file) {
    static const QRegularExpression drawn(QStringLiteral("\\Ax'[0-9a-f]{32}'\\z"));
    const auto ours = drawnIdentifierDefault(copy);
    const auto theirs = drawnIdentifierDefault(file);
    if (!ours || !theirs || !drawn.match(*theirs).hasMatch()) {
        return;
    }
    for (QStringList& entry : expected) {
        if (entry[0] == QStringLiteral("1table") && entry[1] == QStringLiteral("1documentSettings") &&
            entry[3].count(*ours) == 1) {
            entry[3].replace(*ours, *theirs);
        }
    }
    std::sort(expected.begin(), expected.end());
}

// A file whose schema SQLite stores entry for entry, byte for byte, as it stores this
// version's at the same migrations (with the views of the file's output patterns as this
// version makes them) is a document as this version writes it: nothing in it is another
// program's, and its pages are copied as they are, several times faster than its rows.
// The comparison and the copy read one snapshot of the file. Its rows were checked
// against the same declarations as they were written; only a damaged file, or one whose
// schema was edited in place, holds rows that break them, and the checks that follow the
// copy find those as they do for a table copied whole; an index of the file is kept only
// where it agrees with the rows entry for entry. Any other file is imported row by row. Returns whether the
// pages were copied: in runs of several pages where the file's bytes are its pages
// (copyDatabaseFile), else page by page. A stop through `stop` ends the copy between two
// of its parts; each part is told to `progress` (when there is one).
bool copiedPageByPage(Database& copy, const QString& uri, Platform::Sql::Configuration configuration,
                      const std::stop_token& stop, Platform::WorkProgress* progress) {
    configuration.readonly = true;
    configuration.label = QStringLiteral("document import source");
    Database file(uri, configuration);
    file.execute(QStringLiteral("BEGIN"));
    const Schema theirs = schemaOf(file);
    for (const QStringList& entry : theirs) {
        if (entry[0] != QStringLiteral("1view")) {
            continue;
        }
        if (const auto id = outputViewId(entry[1].mid(1))) {
            if (!copy.fetchOne(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name = ?"),
                               {Keelstone::MatchingPattern::viewName(*id)})) {
                copy.execute(Keelstone::MatchingPattern::viewDefinition(*id));
            }
        }
    }
    Schema expected = schemaOf(copy);
    expectTheFilesDrawnIdentifier(expected, copy, file);
    if (expected != theirs) {
        return false;
    }
    // The copied pages go on to the file as the copy's cache fills: a cache that kept them
    // all until the commit would touch as much memory afresh, which costs several times
    // the copy itself. The checks that follow read the copy on connections of their own.
    copy.execute(smallCache);
    const auto told = [&](double copied) {
        if (progress != nullptr) {
            progress->set(copyShare * copied);
        }
    };
    if (!Platform::Sql::copyDatabaseFile(file, copy, stop, told)) {
        file.backup(copy.handle(), stop, told);
    }
    copy.execute(largeCache);
    return true;
}

// The most read connections that check a copied document side by side, one per core at
// most: its checks are a quick check per table, the references' check, and a read per
// index and per part of a large table's rows, a score of reads of similar length for a
// shoot of 100,000 files, which eight connections end about together.
constexpr unsigned checkConnections = 8;

// The checks of a copy made page by page, as of a table copied whole; returns the rows
// that refer to nothing. Each check is a read of the finished copy, of one table or its
// indexes, and none changes what another reads: they are made side by
// side on read-only connections of their own, and what they found is taken as if they
// had been made one after another, each table's quick check, then its reading and the
// indexes made again, so a damaged copy is refused with the first finding's words. A
// table's indexes made again leave every other table's rows and indexes as they were;
// the references are checked again after, on the copy itself. `indexesMadeAgain` says
// whether one was. Each read ended is told to `progress` (when there is one), by its size.
Dangling checkCopiedPages(Database& copy, const Platform::Sql::Configuration& configuration,
                          QSet<QString>& writtenOnly, bool& indexesMadeAgain,
                          Platform::WorkProgress* progress) {
    std::vector<TableCheck> checks;
    for (const QString& table : copy.fetchValues<QString>(
             QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table'"))) {
        checks.push_back(planTableCheck(copy, table));
    }
    std::vector<QString> findings(checks.size());
    std::vector<Platform::Sql::Row> violations;
    // Where each table's checks begin among the reads: its quick check, then its reading's.
    std::vector<std::size_t> firstRead;
    std::vector<SideBySideRead> reads;
    // About how many rows or entries each read goes through.
    std::vector<std::int64_t> sizes;
    std::int64_t allRows = 0;
    for (std::size_t table = 0; table < checks.size(); ++table) {
        const Platform::Sql::TableAndIndexesReading& reading = checks[table].reading;
        firstRead.push_back(reads.size());
        reads.emplace_back(
            [&, table](Database& db) { findings[table] = quickCheckFinding(db, checks[table].table); });
        // The quick check walks the table's tree and each of its indexes'.
        sizes.push_back(2 * reading.rowCount());
        for (std::size_t which = 0; which < reading.readCount(); ++which) {
            reads.emplace_back([&, table, which](Database& db) { checks[table].reading.read(db, which); });
            sizes.push_back(reading.readSize(which));
        }
        allRows += reading.rowCount();
    }
    reads.emplace_back([&](Database& db) { violations = foreignKeyViolations(db); });
    sizes.push_back(allRows);
    Platform::Sql::Configuration readers = configuration;
    readers.label = QStringLiteral("document import check");
    readers.prepareDatabase = [prepare = configuration.prepareDatabase](Database& db) {
        if (prepare) {
            prepare(db);
        }
        Platform::Sql::addIndexAgreementFunctions(db);
        Keelstone::addWrittenValuesTest(db);
        db.execute(smallCache);
    };
    // The longest reads are handed out first, so that the connections end together.
    std::vector<std::size_t> order(reads.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t left, std::size_t right) { return sizes[left] > sizes[right]; });
    std::vector<SideBySideRead> ordered;
    ordered.reserve(reads.size());
    for (const std::size_t read : order) {
        ordered.push_back(std::move(reads[read]));
    }
    // Each read weighs at least one, so that reads of empty tables move the bar too.
    std::int64_t allWeight = 0;
    for (const std::int64_t size : sizes) {
        allWeight += size + 1;
    }
    std::atomic<std::int64_t> weightEnded = 0;
    const std::vector<std::exception_ptr> endedInOrder =
        readSideBySide(copy.path(), std::move(readers), ordered, checkConnections, [&](std::size_t position) {
            const std::int64_t ended = weightEnded += sizes[order[position]] + 1;
            if (progress != nullptr) {
                progress->set(copyShare + (1 - copyShare) * double(ended) / double(allWeight));
            }
        });
    std::vector<std::exception_ptr> errors(reads.size());
    for (std::size_t position = 0; position < order.size(); ++position) {
        errors[order[position]] = endedInOrder[position];
    }
    const auto rethrow = [&](std::size_t read) {
        if (errors[read]) {
            std::rethrow_exception(errors[read]);
        }
    };
    for (std::size_t table = 0; table < checks.size(); ++table) {
        rethrow(firstRead[table]);
        refuseAQuickCheckFinding(checks[table].table, findings[table]);
        for (std::size_t which = 0; which < checks[table].reading.readCount(); ++which) {
            rethrow(firstRead[table] + 1 + which);
        }
        indexesMadeAgain = takeTableCheck(copy, checks[table], writtenOnly) || indexesMadeAgain;
    }
    if (indexesMadeAgain) {
        return danglingRows(copy);
    }
    rethrow(reads.size() - 1);
    return danglingRows(violations);
}

Outcome fillFrom(const QString& file, const QString& workingCopy, const QString& vfs, bool withoutLocks,
                 BetweenCommits& wait) {
    Platform::Sql::Configuration configuration = Keelstone::SessionRepository::configuration();
    configuration.label = QStringLiteral("document import");
    configuration.vfs = vfs;
    configuration.attachesUris = true;
    // Foreign keys are checked once every table holds its rows.
    configuration.foreignKeysEnabled = false;
    // The file's shared lock is held for every read of it (see below): a lock of another
    // program's found despite it is told at once.
    configuration.busyTimeoutMs = 250;
    Platform::Sql::DatabaseQueue queue(workingCopy, configuration);
    const QString uri = sourceUri(file, withoutLocks);
    const std::stop_token stop = Platform::currentStopToken();
    const std::shared_ptr<Platform::WorkProgress> progress = Platform::currentWorkProgress();
    return queue.writeWithoutTransaction([&](Database& db) {
        // A stop ends what the copy's connection runs at its next step.
        const Platform::Sql::InterruptWhenStopped interruptible(db, stop);
        takeTheTextEncodingOf(db, file);
        // Every read of the file is made under one shared lock, taken in a moment between
        // another program's commits (a few seconds are waited for one), so no read waits;
        // in rollback-journal mode what is read is then one moment, the recorded
        // migrations, the schema and the rows alike. Taken after the last descriptor of
        // the file this process closes before the reads end (the text encoding's), which
        // would let go of it.
        std::unique_ptr<BetweenCommits::Hold> held = withoutLocks ? nullptr : wait.hold(uri, vfs);
        // The copy is private and goes when the import fails: no journal on disk, no sync.
        db.execute(QStringLiteral("PRAGMA main.journal_mode = MEMORY; PRAGMA main.synchronous = OFF; ") +
                   largeCache);
        attach(db, uri);
        const QStringList recorded = recordedMigrations(db);
        detach(db);
        const Keelstone::SessionRepository repository(queue);
        const Platform::Sql::DatabaseMigrator migrator = repository.makeMigrator();
        const QStringList registered = migrator.registeredIdentifiers();
        QStringList unknown;
        for (const QString& identifier : recorded) {
            if (!registered.contains(identifier) && !retiredMigrations.contains(identifier)) {
                unknown << identifier;
            }
        }
        if (!unknown.isEmpty()) {
            throw ShotlistDocumentError(
                Kind::newerVersion,
                QStringLiteral("Its format has changes this version doesn’t know: %1.").arg(listed(unknown)));
        }
        // What this version made at the migrations the file records; the worker runs the
        // rest, with what they convert, once the rows are in.
        migrator.only(recorded).migrate(db);
        Outcome outcome;
        QSet<QString> writtenOnly;
        Dangling dangling;
        outcome.pagesCopied = copiedPageByPage(db, uri, configuration, stop, progress.get());
        if (outcome.pagesCopied) {
            // The copy's checks read only the copy: the other program may commit again.
            held.reset();
            dangling =
                checkCopiedPages(db, configuration, writtenOnly, outcome.indexesMadeAgain, progress.get());
        } else {
            attach(db, uri);
            db.inTransaction([&] {
                const std::vector<ImportedTable> tables = matchTables(db, ownRetiredTables(db, recorded));
                dangling = copyRows(db, tables, writtenOnly, outcome.indexesMadeAgain);
                continueCounters(db, tables, tablesOf(db, source));
                outcome.leftOut = makeOutputViewsAndListTheRest(db);
            });
            detach(db);
            held.reset();
        }
        outcome.outputFilesReferringToNothing = dangling.outputFiles;
        outcome.captureFilesOfShotsGone = std::int64_t(dangling.filesOfShotsGone.size());
        unassignFilesOfShotsGone(db, dangling.filesOfShotsGone);
        refuseUnreadableValues(db, writtenOnly);
        // The worker works on the copy in write-ahead-log mode; switched here, without
        // sync, the switch does not wait for the disk to take the whole copy.
        db.execute(QStringLiteral("PRAGMA main.journal_mode = WAL"));
        return outcome;
    });
}

// A file in write-ahead-log mode with a log beside it and no shared-memory file is read
// only by a connection that can make that file: where nothing beside it can be written
// (a read-only mount, a folder of another user), SQLite cannot open it.
void refuseALogThatNeedsAWriter(const QString& file) {
    if (!inWriteAheadLogMode(file) || !exists(file + QStringLiteral("-wal")) ||
        exists(file + QStringLiteral("-shm"))) {
        return;
    }
    const QString name = QFileInfo(file).fileName();
    throw ShotlistDocumentError(
        Kind::unreadableWhereItIs,
        QStringLiteral("“%1” has changes another program left in “%1-wal” beside it, and reading them needs "
                       "a file beside it (“%1-shm”) that Tessery can’t make in that folder.")
            .arg(name),
        QStringLiteral("Copy “%1” together with “%1-wal” into a folder you can write to and open the copy, "
                       "or open the file once in the program that wrote it where that folder can be written.")
            .arg(name));
}

// A statement of the copy's connection could not open a file: the file it reads (or its
// log or shared memory) when the file system says that file can't be read, and it is told
// of that file; else a temporary file SQLite makes as it sorts many rows (making an index
// again), told of the folder it makes them in. Never the copy, which is open.
[[noreturn]] void throwForAFileNotOpened(const DatabaseError& error, const QString& file) {
    if (Platform::Sql::readFailureWords(file)) {
        throw DatabaseError(error.extendedResultCode(), error.message(), error.sql(), file);
    }
    logger().error("A temporary file for %s could not be made: %{public}s", file, error.description());
    const Platform::ErrorWords words = Platform::Sql::temporaryFileWords();
    throw ShotlistDocumentError(Kind::workingCopyDisk, words.reason, words.suggestion);
}

// How many times a read made without SQLite's locks is made before the file is refused
// as one another program keeps writing.
constexpr int unlockedReadTries = 5;

// The working copy as it was before a read that is made again: empty. No connection has
// it open.
void emptyTheCopy(const QString& workingCopy) {
    const QByteArray path = QFile::encodeName(workingCopy);
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        ::unlink((path + companion).constData());
    }
    if (::truncate(path.constData(), 0) != 0) {
        throw DatabaseError(SQLITE_IOERR_TRUNCATE,
                            QStringLiteral("The working copy could not be emptied: %1.")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))),
                            {}, workingCopy);
    }
}

// Fills the copy from one moment of the file. A read under SQLite's locks is one moment
// by those locks. A read without them, or with locks no other program meets, is proven one by the file's
// marks, taken before and after it: when they differ, another program wrote the file meanwhile and what was
// read may hold part of its change (a table half changed, an index of another moment than its rows) though
// every check passes, so it is read again, a few times, and then refused. An index unlike its rows in such a
// read is taken as torn too, and read again; only a second read of the same marks that finds the same is the
// file's own, made from the rows as a locked read does.
Outcome fillFromOneMoment(const QString& file, const QString& workingCopy, const QString& vfs) {
    BetweenCommits wait;
    std::optional<ReadMoment> indexesUnlikeTheRowsAt;
    for (int read = 1;; ++read) {
        const bool withoutLocks = readsWithoutLocks(file);
        const std::optional<ReadMoment> before =
            withoutLocks || !locksReachOtherPrograms(file) ? ReadMoment::of(file) : std::nullopt;
        if (!before) {
            return fillFrom(file, workingCopy, vfs, withoutLocks, wait);
        }
        Outcome outcome;
        std::exception_ptr failure;
        try {
            outcome = fillFrom(file, workingCopy, vfs, withoutLocks, wait);
        } catch (...) {
            failure = std::current_exception();
        }
        // A stopped open ends: whatever the file did meanwhile, it is not read again.
        if (failure && Platform::currentStopToken().stop_requested()) {
            std::rethrow_exception(failure);
        }
        const std::optional<ReadMoment> after = ReadMoment::of(file);
        if (after == before) {
            if (failure) {
                std::rethrow_exception(failure);
            }
            if (!outcome.indexesMadeAgain || indexesUnlikeTheRowsAt == after) {
                return outcome;
            }
            indexesUnlikeTheRowsAt = after;
            logger().notice("%s holds an index unlike its rows (read %d)", file, read);
        } else {
            indexesUnlikeTheRowsAt.reset();
            logger().notice("%s changed while it was read (read %d)", file, read);
        }
        if (read == unlockedReadTries || !wait.pause(std::chrono::milliseconds(50 * read))) {
            throw ShotlistDocumentError(
                Kind::lockedByAnotherProgram,
                QStringLiteral("Another program is writing “%1”: it changed each time Tessery read it.")
                    .arg(QFileInfo(file).fileName()));
        }
        emptyTheCopy(workingCopy);
    }
}

// SQLite's byte ranges of a database file's locks: a connection holds a read lock on the
// shared range while it reads, and in WAL mode for as long as it has the file open,
// before it opens the log and the shared-memory file beside it.
constexpr off_t pendingByte = 0x40000000;
constexpr off_t sharedFirst = pendingByte + 2;
constexpr off_t sharedSize = 510;

// Runs `remove` while no other program has the database at `file` open, nor can open it
// until `remove` has ended: the lock every connection needs first is held meanwhile, as
// SQLite holds it when its last connection removes what it made. Nothing runs when
// another program holds it, or it cannot be taken.
void whileNobodyHasItOpen(const QString& file, const std::function<void()>& remove) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = sharedFirst;
    lock.l_len = sharedSize;
    if (::fcntl(fd, F_SETLK, &lock) == 0 && !WorkingCopy::isHeldByAnotherProgram(file)) {
        remove();
    }
    // Lets go of the lock; no connection of this process has the file open now.
    ::close(fd);
}

} // namespace

Outcome fill(const QString& file, const QString& workingCopy, const QString& vfs) {
    // A read-only connection to a file in WAL mode makes the log and the shared-memory
    // file beside it when they are missing, and leaves them as it closes. Those nobody had
    // before go again while no other program has the file open, nor begins to use them
    // as they go; a log that holds anything (another program's commits since) stays.
    struct RemoveMadeCompanions {
        const QString& file;
        const QString log = file + QStringLiteral("-wal");
        const QString sharedMemory = file + QStringLiteral("-shm");
        const bool hadLog = exists(log);
        const bool hadSharedMemory = exists(sharedMemory);
        ~RemoveMadeCompanions() {
            if ((hadLog || !exists(log)) && (hadSharedMemory || !exists(sharedMemory))) {
                return;
            }
            whileNobodyHasItOpen(file, [&] {
                if (!hadLog && isEmptyFile(log)) {
                    ::unlink(QFile::encodeName(log).constData());
                }
                if (!hadSharedMemory && exists(sharedMemory)) {
                    ::unlink(QFile::encodeName(sharedMemory).constData());
                }
            });
        }
    } removeMade{file};
    try {
        Outcome outcome = fillFromOneMoment(file, workingCopy, vfs);
        if (!outcome.leftOut.isEmpty()) {
            logger().notice("%s carries what this version leaves out: %s", file,
                            outcome.leftOut.join(QStringLiteral(", ")));
        }
        return outcome;
    } catch (const DatabaseError& error) {
        switch (error.resultCode()) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            throw ShotlistDocumentError::unreadable(file, error.message());
        case SQLITE_INTERRUPT:
            if (Platform::currentStopToken().stop_requested()) {
                throw Keelstone::OperationCancelled();
            }
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw ShotlistDocumentError(
                Kind::lockedByAnotherProgram,
                QStringLiteral("Another program holds “%1” locked.").arg(QFileInfo(file).fileName()));
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
            refuseALogThatNeedsAWriter(file);
            if (error.extendedResultCode() == SQLITE_READONLY_ROLLBACK) {
                throw ShotlistDocumentError(
                    Kind::unfinishedChange,
                    QStringLiteral("A program stopped while it was saving the file and left its unfinished "
                                   "change in “%1” beside it.")
                        .arg(QFileInfo(file).fileName() + QStringLiteral("-journal")));
            }
            if (error.resultCode() == SQLITE_CANTOPEN && !error.sql().isEmpty()) {
                throwForAFileNotOpened(error, file);
            }
            break;
        default:
            break;
        }
        throw;
    }
}

} // namespace Tessery::ShotlistImport
