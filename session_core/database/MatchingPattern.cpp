/*
 * Maps matchingPattern rows to MatchingPattern values and builds the requests, views and selection
 * columns that depend on them. The capture pattern is the non-output row of lowest id.
 * capturePattern reads it and, when there is none, inserts a fallback through insertAndFetch;
 * capturePatternOrDefault never writes. An output pattern with an id has a view outputCount_<id>
 * that counts its existing output files per shot, managed by createView and dropView.
 * outputStatusRequest adds the pattern's missing-file count to a request as the column
 * Processed_<name>.
 */
#include "session_core/database/MatchingPattern.h"

#include "foundation/extensions/StringExtensions.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"

namespace Keelstone {

using namespace Platform::Sql;

namespace {

// Built once on first use and shared by every log call in this file.
const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Keelstone"), QStringLiteral("MatchingPattern"));
    return instance;
}

// Inserts the pattern (the database chooses the id) and reads the stored row back
// in the same statement.
MatchingPattern insertAndFetch(Database& db, const MatchingPattern& pattern) {
    const auto row =
        db.fetchOne(QStringLiteral("INSERT INTO matchingPattern (id, name, pattern, isOutput, isWizard) "
                                   "VALUES (NULL, ?, ?, ?, ?) RETURNING *"),
                    {pattern.name, pattern.pattern, pattern.isOutput, pattern.isWizard});
    // RETURNING yields the stored row, so no row means nothing was stored; that is thrown as a
    // missing record rather than returned as a value without id.
    if (!row) {
        throw RecordNotFoundError(MatchingPattern::databaseTableName, QStringLiteral("inserted row"));
    }
    return MatchingPattern::fromRow(*row);
}

// Returns nullopt when the table is empty or holds only output patterns. fetchOne adds LIMIT 1 to
// the ordered request.
std::optional<MatchingPattern> storedCapturePattern(Database& db) {
    // The lowest id: SQLite promises no order without ORDER BY.
    return MatchingPattern::filterIsOutput(false).order(QStringLiteral("id")).fetchOne(db);
}

MatchingPattern fetchOrCreateCapturePattern(Database& db, const MatchingPattern& fallback) {
    // A stored capture pattern always wins, so the fallback is written only into a document that
    // lacks one.
    if (auto stored = storedCapturePattern(db)) {
        return std::move(*stored);
    }
    return insertAndFetch(db, fallback);
}

} // namespace

MatchingPatternRequest::MatchingPatternRequest()
    : QueryRequest(MatchingPattern::databaseTableName) {}

MatchingPatternRequest MatchingPatternRequest::orderByName() const {
    // The qualified name column followed by COLLATE and the localized collation, so names sort as
    // the collation compares them rather than byte by byte.
    return order(localizedOrdering(qualified(MatchingPattern::Columns::name)));
}

MatchingPatternRequest MatchingPatternRequest::filterIsOutput(bool isOutput) const {
    // The flag is written into the SQL as the literal 1 or 0, not bound: filterIsOutput(true) adds
    // the condition (<qualified isOutput> = 1).
    return filter(
        QStringLiteral("%1 = %2").arg(qualified(MatchingPattern::Columns::isOutput)).arg(isOutput ? 1 : 0));
}

MatchingPatternRequest MatchingPatternRequest::filterName(const QString& name) const {
    // The name is bound to the placeholder, so quotes or other characters in it never reach the
    // SQL text.
    return filter(QStringLiteral("%1 = ?").arg(qualified(MatchingPattern::Columns::name)), {name});
}

MatchingPatternRequest MatchingPatternRequest::filterWizards() const {
    return filter(QStringLiteral("%1 = 1").arg(qualified(MatchingPattern::Columns::isWizard)));
}

MatchingPattern::MatchingPattern(std::optional<std::int64_t> id, QString name, QString pattern, bool isOutput,
                                 bool isWizard)
    : id(id)
    , name(std::move(name))
    , pattern(std::move(pattern))
    , isOutput(isOutput)
    , isWizard(isWizard) {}

// Has no id, so inserting it lets the database choose one; it is neither an output nor a wizard
// pattern.
MatchingPattern MatchingPattern::defaultPattern() {
    return {std::nullopt, QStringLiteral("Capture"),
            QStringLiteral("{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}"), false, false};
}

MatchingPattern MatchingPattern::create(const QString& name, const QString& pattern, bool isOutput,
                                        bool isWizard, Database& db) {
    return insertAndFetch(db, MatchingPattern(std::nullopt, name, pattern, isOutput, isWizard));
}

MatchingPattern MatchingPattern::capturePattern(Database& db) {
    return fetchOrCreateCapturePattern(db, defaultPattern());
}

MatchingPattern MatchingPattern::capturePattern(const QString& defaultPattern, Database& db) {
    // Same lookup, but the fallback is named "Capture" and carries the caller's pattern string,
    // which is used only when no capture pattern is stored.
    return fetchOrCreateCapturePattern(
        db, MatchingPattern(std::nullopt, QStringLiteral("Capture"), defaultPattern, false, false));
}

// Without a stored row the returned pattern has no id.
MatchingPattern MatchingPattern::capturePatternOrDefault(Database& db) {
    if (auto stored = storedCapturePattern(db)) {
        return std::move(*stored);
    }
    return defaultPattern();
}

MatchingPattern MatchingPattern::duplicating(const MatchingPattern& pattern) {
    // The id is dropped so that inserting the copy makes a new row; the pattern text and both
    // flags are copied unchanged.
    return {
        std::nullopt,
        TessExtensions::incrementingCounter(pattern.name, 1, 1, QStringLiteral("%01d"), QStringLiteral(" ")),
        pattern.pattern, pattern.isOutput, pattern.isWizard};
}

QString MatchingPattern::outputColumnName(const QString& patternName) {
    // The pattern name "Web" gives the column "Processed_Web".
    return outputColumnPrefix + patternName;
}

SelectionColumn MatchingPattern::outputStatusRequest() const {
    // The pattern's id is bound to the single placeholder. The alias is quoted because a pattern
    // name may hold spaces or other characters a bare identifier cannot.
    return {QStringLiteral("count(fileExists) FILTER (where matchingPatternId = ? AND fileExists = 0) AS %1")
                .arg(quoteIdentifier(outputColumnName(name))),
            {DatabaseValue(id)}};
}

QString MatchingPattern::viewName(std::int64_t id) {
    // viewName(7) is "outputCount_7".
    return QStringLiteral("outputCount_%1").arg(id);
}

QString MatchingPattern::viewDefinition(std::int64_t id) {
    // The id is written into the text rather than bound, so the definition is a complete statement
    // that can be executed as is.
    const QString query = QStringLiteral("SELECT captureFile.shotlistId, count(*)\n"
                                         "FROM outputFile\n"
                                         "JOIN captureFile on captureFileId == captureFile.id\n"
                                         "WHERE matchingPatternId == %1 AND fileExists == 1\n"
                                         "GROUP BY captureFile.shotlistId")
                              .arg(id);
    const QString view = viewName(id);
    // %1 occurs twice and arg replaces both, so the count column carries the view's own name. For
    // id 7 this gives CREATE VIEW <outputCount_7>(<shotlistId>, <outputCount_7>) AS SELECT … WHERE
    // matchingPatternId == 7 …. A join with the view then shows the count as outputCount_7.
    return QStringLiteral("CREATE VIEW %1(%2, %1) AS %3")
        .arg(quoteIdentifier(view), quoteIdentifier(QStringLiteral("shotlistId")), query);
}

void MatchingPattern::createView(Database& db) const {
    // A capture pattern, or one not yet inserted, has no view, so callers need not check before
    // calling.
    if (!isOutput || !id) {
        return;
    }
    logger().notice("Creating output view for %s %ld", name, *id);
    db.execute(viewDefinition(*id));
}

void MatchingPattern::dropView(Database& db) const {
    if (!isOutput || !id) {
        return;
    }
    dropView(db, *id);
}

void MatchingPattern::dropView(Database& db, std::int64_t id) {
    logger().notice("Dropping output view for %ld", id);
    // IF EXISTS turns a missing view into a no-op. The name is left unquoted because it is built
    // only from fixed text and the id.
    db.execute(QStringLiteral("DROP VIEW IF EXISTS ") + viewName(id));
}

MatchingPattern MatchingPattern::fromRow(const Row& row) {
    // Each field is read by its column name; id is read as an optional.
    MatchingPattern pattern;
    pattern.id = row.get<std::optional<std::int64_t>>(u"id");
    pattern.name = row.get<QString>(u"name");
    pattern.pattern = row.get<QString>(u"pattern");
    pattern.isOutput = row.get<bool>(u"isOutput");
    pattern.isWizard = row.get<bool>(u"isWizard");
    return pattern;
}

void MatchingPattern::encode(PersistenceContainer& container) const {
    // The id key is spelled out because Columns has no entry for it.
    container.set(QStringLiteral("id"), id);
    container.set(Columns::name, name);
    container.set(Columns::pattern, pattern);
    container.set(Columns::isOutput, isOutput);
    container.set(Columns::isWizard, isWizard);
}

size_t qHash(const MatchingPattern& pattern, size_t seed) {
    QtPrivate::QHashCombine combine;
    // The presence flag is hashed before the value, so an absent id and an id of 0 hash
    // differently. Every field that the defaulted operator== compares is combined, so equal
    // patterns hash equally.
    seed = combine(seed, pattern.id.has_value());
    seed = combine(seed, pattern.id.value_or(0));
    seed = combine(seed, pattern.name);
    seed = combine(seed, pattern.pattern);
    seed = combine(seed, pattern.isOutput);
    return combine(seed, pattern.isWizard);
}

} // namespace Keelstone
