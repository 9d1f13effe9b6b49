#pragma once

#include "platform/sql/Record.h"
#include "session_core/database/QueryRequest.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace Keelstone {

struct MatchingPattern;

// A request of matching patterns.
class MatchingPatternRequest : public QueryRequest<MatchingPatternRequest, MatchingPattern> {
public:
    MatchingPatternRequest();

    // By name under the localized standard comparison.
    MatchingPatternRequest orderByName() const;
    MatchingPatternRequest filterIsOutput(bool isOutput) const;
    MatchingPatternRequest filterName(const QString& name) const;
    MatchingPatternRequest filterWizards() const;
};

// A named pattern string of the document: a capture pattern renders, per shot, the
// regular expression that assigns capture files; an output pattern renders, per
// capture file, the path of an expected processed file. A row of matchingPattern.
struct MatchingPattern {
    static inline const QString databaseTableName = QStringLiteral("matchingPattern");

    struct Columns {
        static inline const QString name = QStringLiteral("name");
        static inline const QString pattern = QStringLiteral("pattern");
        static inline const QString isOutput = QStringLiteral("isOutput");
        static inline const QString isWizard = QStringLiteral("isWizard");
    };

    // The prefix of every result column that holds a per-pattern output count.
    static inline const QString outputColumnPrefix = QStringLiteral("Processed_");

    std::optional<std::int64_t> id;
    QString name;
    QString pattern;
    bool isOutput = false;
    bool isWizard = false;

    MatchingPattern() = default;
    MatchingPattern(std::optional<std::int64_t> id, QString name, QString pattern, bool isOutput,
                    bool isWizard);

    // The capture pattern a document gets when it has none: "Capture".
    static MatchingPattern defaultPattern();

    // Inserts a new row with these values and returns it with the id the database
    // chose. The name is stored as given; one in use fails on the unique constraint.
    static MatchingPattern create(const QString& name, const QString& pattern, bool isOutput, bool isWizard,
                                  Platform::Sql::Database& db);

    // The document's capture pattern (the one of lowest id). A document without one
    // first gets the default pattern (or "Capture" with `defaultPattern`), which needs
    // a write access; an output pattern already named "Capture" makes that fail.
    static MatchingPattern capturePattern(Platform::Sql::Database& db);
    static MatchingPattern capturePattern(const QString& defaultPattern, Platform::Sql::Database& db);
    // The document's capture pattern, or the default pattern unstored: for read-only
    // accesses, which cannot store it.
    static MatchingPattern capturePatternOrDefault(Platform::Sql::Database& db);

    // A copy without id whose name has its trailing number raised ("Capture" →
    // "Capture 1", "Capture 9" → "Capture 10"). The name may be in use already.
    static MatchingPattern duplicating(const MatchingPattern& pattern);

    static MatchingPatternRequest all() { return {}; }
    static MatchingPatternRequest filterIsOutput(bool isOutput) { return all().filterIsOutput(isOutput); }

    // "Processed_" + name, the result column of this pattern's output count.
    static QString outputColumnName(const QString& patternName);

    // For requests over output files: the number of this pattern's output files
    // that do not exist, as the column "Processed_" + name (quoted).
    SelectionColumn outputStatusRequest() const;

    // The view "outputCount_<id>": per shot, the number of this pattern's existing
    // output files. Only output patterns with an id have one; for others these do
    // nothing. Creating a view that exists fails.
    void createView(Platform::Sql::Database& db) const;
    void dropView(Platform::Sql::Database& db) const;
    // Drops the view of that id, whatever pattern it belonged to; none is no error.
    static void dropView(Platform::Sql::Database& db, std::int64_t id);
    static QString viewName(std::int64_t id);
    // The CREATE VIEW statement of the view of that id, as the document keeps it.
    static QString viewDefinition(std::int64_t id);

    static MatchingPattern fromRow(const Platform::Sql::Row& row);
    void encode(Platform::Sql::PersistenceContainer& container) const;

    friend bool operator==(const MatchingPattern&, const MatchingPattern&) = default;
};

size_t qHash(const MatchingPattern& pattern, size_t seed = 0);

} // namespace Keelstone
