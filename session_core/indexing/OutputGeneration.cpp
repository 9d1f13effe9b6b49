/*
 * Generates and indexes the expected output files of shots. Each output pattern is decoded once,
 * then rendered through the token manager for every capture file of a shot. The non-empty paths
 * are inserted as outputFile rows after the shot's old rows are deleted. needsOutputList decides
 * whether regeneration is due by comparing counts, and indexOutputFiles re-tests each row's file
 * on disk. Existence comes from a set of found rows fetched once by foundOutputs, or from the file
 * system for a single file.
 */
#include "session_core/indexing/OutputGeneration.h"

#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/QueryRequestDeletion.h"
#include "session_core/tokens/KeelstoneContent.h"

#include <QFileInfo>
#include <array>
#include <utility>

namespace Keelstone {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("OutputGenerator"));
    return instance;
}

std::int64_t count(Platform::Sql::Database& db, const QString& sql,
                   const Platform::Sql::DatabaseValue& shotID) {
    // A count the query does not return is taken as zero.
    return db.fetchValue<std::int64_t>(sql, {shotID}).value_or(0);
}

// Inserts the row and takes the id the database chose.
OutputFile inserted(Platform::Sql::Database& db, OutputFile file) {
    file.insert(db);
    // The id is set only after the insert, from lastInsertedRowID, so the returned copy names the
    // row it became.
    file.id = db.lastInsertedRowID();
    return file;
}

QString quotedTable() {
    return Platform::Sql::quoteIdentifier(OutputFile::databaseTableName);
}

// INSERT of `rows` rows at once, the id left to the database.
QString insertSQL(int rows) {
    using Platform::Sql::quoteIdentifier;
    // insertSQL(2) ends "VALUES (?, ?, ?, ?), (?, ?, ?, ?)": eight placeholders, filled row by row
    // as path, fileExists, captureFileID, matchingPatternID.
    return QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES %6")
        .arg(quotedTable(), quoteIdentifier(OutputFile::Columns::path),
             quoteIdentifier(OutputFile::Columns::fileExists),
             quoteIdentifier(OutputFile::Columns::captureFileID),
             quoteIdentifier(OutputFile::Columns::matchingPatternID),
             QStringList(rows, QStringLiteral("(?, ?, ?, ?)")).join(QStringLiteral(", ")));
}

bool pathTaken(Platform::Sql::Database& db, const QString& path) {
    // The SQL text is built once, on the first call, and cachedStatement reuses the prepared
    // statement after that.
    static const QString sql =
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
            .arg(quotedTable(), Platform::Sql::quoteIdentifier(OutputFile::Columns::path));
    return db.cachedStatement(sql).fetchOne({path}).has_value();
}

// Inserts a shot's generated rows in order, with statements the connection prepares
// once, many rows a statement, since every shot's list is written anew on each
// assignment. When a path is already in the table (another shot's output) or twice in
// the list, every row goes through OutputFile::insert, which logs each row it
// replaces; the rows are the same either way.
void insertGenerated(Platform::Sql::Database& db, const std::vector<OutputFile>& rows) {
    QSet<QString> paths;
    paths.reserve(static_cast<qsizetype>(rows.size()));
    for (const OutputFile& row : rows) {
        // Reads the RAW metadata of a set of capture files and writes it back. The constructors
        // resolve the document's settings, require a capture folder and fetch the files to read.
        // readMetadata then reads each file's sidecars on worker threads into a copy of the list,
        // leaving the stored list unchanged. saveCaptureFiles writes that copy's metadata columns
        // into the rows that still match it. Reading uses no database, so it can run between the
        // fetch and the save.
        if (paths.contains(row.path) || pathTaken(db, row.path)) {
            // The fallback starts from the first row, which is sound because nothing has been
            // inserted yet; the batched inserts below are skipped entirely.
            for (const OutputFile& each : rows) {
                each.insert(db);
            }
            return;
        }
        paths.insert(row.path);
    }
    // Three statement sizes keep the statements cached few and the remainder short.
    static const std::array<std::pair<std::size_t, QString>, 3> batches{
        {{64, insertSQL(64)}, {8, insertSQL(8)}, {1, insertSQL(1)}}};
    auto next = rows.begin();
    for (const auto& [size, sql] : batches) {
        Platform::Sql::Statement& statement = db.cachedStatement(sql);
        // The sizes are taken greedily: 75 rows run one 64-row statement, one 8-row statement and
        // three single-row ones, in list order.
        while (static_cast<std::size_t>(rows.end() - next) >= size) {
            std::vector<Platform::Sql::DatabaseValue> values;
            values.reserve(size * 4);
            // next advances across both loops, so each smaller size picks up where the larger one
            // stopped.
            for (const auto batchEnd = next + static_cast<std::ptrdiff_t>(size); next != batchEnd; ++next) {
                values.emplace_back(next->path);
                values.emplace_back(next->fileExists);
                values.emplace_back(next->captureFileID);
                values.emplace_back(next->matchingPatternID);
            }
            statement.execute(Platform::Sql::StatementArguments(std::move(values)));
        }
    }
}

} // namespace

QString expectedOutputPath(const Shot& shot, const CaptureFile& captureFile, const MatchingPattern& pattern,
                           const Quillmark::PatternItems& items, const Quillmark::TokenManager& tokenManager,
                           const std::optional<QString>& documentName) {
    const KeelstoneContent content(shot, captureFile, pattern, documentName, false);
    return tokenManager.renderTokens(items, content);
}

bool outputFileExists(const QString& path, const QUrl& outputFolder) {
    const QString located = OutputFile::locate(path, outputFolder);
    // An empty result from locate counts as absent without asking the file system.
    return !located.isEmpty() && QFileInfo::exists(located);
}

void generateOutputFiles(Platform::Sql::Database& db, const Shot& shot,
                         const Quillmark::TokenManager& tokenManager,
                         const std::optional<QString>& documentName) {
    // This overload decodes every pattern on each call, whereas callers handling many shots can
    // decode once with decodedOutputPatterns and pass the result.
    generateOutputFiles(db, shot, decodedOutputPatterns(db, tokenManager), tokenManager, documentName);
}

std::vector<DecodedOutputPattern> decodedOutputPatterns(Platform::Sql::Database& db,
                                                        const Quillmark::TokenManager& tokenManager) {
    std::vector<DecodedOutputPattern> decoded;
    for (MatchingPattern& pattern : MatchingPattern::filterIsOutput(true).fetchAll(db)) {
        // Each pattern is decoded once here, so rendering it for every capture file reuses the
        // same items.
        Quillmark::PatternItems items = tokenManager.decode(pattern.pattern);
        decoded.push_back({std::move(pattern), std::move(items)});
    }
    return decoded;
}

FoundOutputs foundOutputs(Platform::Sql::Database& db) {
    FoundOutputs found;
    // Only rows whose file was found and that belong to a pattern are kept, keyed by pattern id
    // and path, so a regenerated row can take its existence without a disk check.
    const auto rows = db.fetchAll(QStringLiteral("SELECT matchingPatternId, path FROM outputFile WHERE "
                                                 "fileExists = 1 AND matchingPatternId IS NOT NULL"));
    found.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto& row : rows) {
        found.insert({row.get<std::int64_t>(0), row.get<QString>(1)});
    }
    return found;
}

void generateOutputFiles(Platform::Sql::Database& db, const Shot& shot,
                         const std::vector<DecodedOutputPattern>& patterns,
                         const Quillmark::TokenManager& tokenManager,
                         const std::optional<QString>& documentName, const FoundOutputs& found) {
    // Old rows are deleted before the pattern check, so a shot with no output pattern ends with no
    // output rows.
    deleteAll(db, shot.outputFiles());
    logger().info("Generating full output file list.");
    if (patterns.empty()) {
        return; // no pattern, no output: the files need not be read
    }
    const std::vector<CaptureFile> captureFiles = shot.captureFiles().fetchAll(db);
    std::vector<OutputFile> rows;
    rows.reserve(captureFiles.size() * patterns.size());
    for (const auto& [pattern, items] : patterns) {
        logger().debug("Generating %ld output files for pattern '%s'.",
                       static_cast<long>(captureFiles.size()), pattern.name);
        for (const CaptureFile& captureFile : captureFiles) {
            const QString path =
                expectedOutputPath(shot, captureFile, pattern, items, tokenManager, documentName);
            if (path.isEmpty()) {
                logger().error("Skipping empty output pattern '%s' for %s", pattern.name, captureFile.path);
                continue;
            }
            // A pattern without an id cannot match a found row, so its files count as absent; a
            // match needs both the same pattern and the same path.
            const bool exists = pattern.id && found.contains({*pattern.id, path});
            rows.emplace_back(std::nullopt, path, exists, captureFile.id, pattern.id);
        }
    }
    insertGenerated(db, rows);
}

std::optional<OutputFile>
generateOutputFile(Platform::Sql::Database& db, const Shot& shot, const CaptureFile& captureFile,
                   const DecodedOutputPattern& decoded, const std::optional<QUrl>& outputFolder,
                   const Quillmark::TokenManager& tokenManager, const std::optional<QString>& documentName) {
    const MatchingPattern& pattern = decoded.pattern;
    logger().debug("Generating output file of %s for pattern '%s'.", captureFile.lastPathComponent(),
                   pattern.name);
    const QString path =
        expectedOutputPath(shot, captureFile, pattern, decoded.items, tokenManager, documentName);
    if (path.isEmpty()) {
        logger().error("Skipping empty output pattern '%s' for %s", pattern.name, captureFile.path);
        return std::nullopt;
    }
    // Without an output folder the file counts as absent; otherwise the file system is asked about
    // this one file.
    const bool exists = outputFolder && outputFileExists(path, *outputFolder);
    return inserted(db, OutputFile(std::nullopt, path, exists, captureFile.id, pattern.id));
}

bool needsOutputList(Platform::Sql::Database& db, const Shot& shot) {
    const Platform::Sql::DatabaseValue shotID(shot.id);
    const std::int64_t captureFiles =
        count(db, QStringLiteral("SELECT COUNT(*) FROM captureFile WHERE shotlistId = ?"), shotID);
    const std::int64_t patterns =
        db.fetchValue<std::int64_t>(QStringLiteral("SELECT COUNT(*) FROM matchingPattern WHERE isOutput = 1"))
            .value_or(0);
    const std::int64_t outputFiles =
        count(db,
              QStringLiteral("SELECT COUNT(*) FROM outputFile JOIN captureFile ON captureFile.id = "
                             "outputFile.captureFileId WHERE captureFile.shotlistId = ?"),
              shotID);
    // With 10 capture files and 3 output patterns the shot expects 30 rows, so 29 or 31 rows call
    // for a new list.
    return captureFiles * patterns != outputFiles;
}

void indexOutputFiles(Platform::Sql::Database& db, const Shot& shot, const QUrl& outputFolder) {
    std::vector<OutputFile> files = shot.outputFiles().fetchAll(db);
    logger().info("Indexing %ld output files for %s", static_cast<long>(files.size()), shot.name);
    for (OutputFile& file : files) {
        // Every row is re-tested and saved, whether or not its existence changed.
        file.fileExists = outputFileExists(file.path, outputFolder);
        Platform::Sql::save(db, file);
    }
}

} // namespace Keelstone
