#include "app/data/queries/ShotInfoQuery.h"

#include "app/data/queries/IDList.h"
#include "app/data/queries/ReportOutputPatterns.h"

namespace Tessery {

using namespace Keelstone;
using namespace Platform::Sql;

std::vector<Row> ShotInfoQuery::fetchRows(ReadOnlyDatabase db,
                                          const std::vector<MatchingPattern>& outputPatterns,
                                          const std::vector<ShotInfoComparator>& sortOrder,
                                          const std::optional<std::vector<std::int64_t>>& shots,
                                          Texts texts) {
    const auto onlyShots = [&](const QString& column) {
        return shots ? QStringLiteral(" AND ") + idInList(column, *shots) : QString();
    };
    QString sql = QStringLiteral("SELECT %1, COALESCE(files.fileCount, 0) AS \"captureFileCount\", "
                                 "COALESCE(files.fileSize, 0) AS \"captureFileFileSizeSum\", "
                                 "COALESCE(files.rated, 0) AS \"ratedFiles\", "
                                 "COALESCE(files.tagged, 0) AS \"taggedFiles\"")
                      .arg(ShownText::shotColumns(texts));
    QStringList patternCounts;
    StatementArguments arguments;
    for (std::size_t index = 0; index < outputPatterns.size(); ++index) {
        const MatchingPattern& pattern = outputPatterns[index];
        // Mapped by position inside the statement; the pattern's name only ever
        // appears quoted, as the result column's name.
        sql += QStringLiteral(", outputs.p%1 AS %2")
                   .arg(index)
                   .arg(quoteIdentifier(MatchingPattern::outputColumnName(pattern.name)));
        patternCounts << QStringLiteral(
                             "TOTAL(outputFile.fileExists = 1 AND outputFile.matchingPatternId IS ?) "
                             "AS p%1")
                             .arg(index);
        arguments.append(DatabaseValue(pattern.id));
    }
    // The shots are read from their table, never through an index of theirs: a scan of
    // the nicknames' index would load each long nickname whole to find its row.
    sql +=
        QStringLiteral(" FROM \"shotlist\" NOT INDEXED LEFT JOIN (SELECT shotlistId, COUNT(*) AS fileCount, "
                       "TOTAL(fileSize) AS fileSize, TOTAL(starRating != 0) AS rated, "
                       "TOTAL(colorTag != 0) AS tagged FROM captureFile WHERE shotlistId IS NOT NULL%1 "
                       "GROUP BY shotlistId) AS files ON files.shotlistId = \"shotlist\".id")
            .arg(onlyShots(QStringLiteral("shotlistId")));
    if (!patternCounts.isEmpty()) {
        // The files in shot order (index on shotlistId), then each file's outputs
        // (index on captureFileId): CROSS JOIN fixes that order, which groups
        // without sorting and reads the outputs through the files.
        sql += QStringLiteral(" LEFT JOIN (SELECT captureFile.shotlistId AS shotlistId, %1 FROM captureFile "
                              "CROSS JOIN outputFile ON outputFile.captureFileId = captureFile.id "
                              "WHERE captureFile.shotlistId IS NOT NULL%2 GROUP BY captureFile.shotlistId) "
                              "AS outputs ON outputs.shotlistId = \"shotlist\".id")
                   .arg(patternCounts.join(QStringLiteral(", ")),
                        onlyShots(QStringLiteral("captureFile.shotlistId")));
    }
    if (shots) {
        sql += QStringLiteral(" WHERE ") + idInList(QStringLiteral("\"shotlist\".id"), *shots);
    }
    // Shots equal under the sort order keep the order of their ids, so that a row
    // refreshed on its own goes back to the place a full fetch gives it.
    QStringList ordering;
    for (const ShotInfoComparator& comparator : sortOrder) {
        const ShotInfo::Columns& column = comparator.column;
        const bool text = column == ShotInfo::Columns::shotName || column == ShotInfo::Columns::nickname ||
                          column == ShotInfo::Columns::setList;
        ordering << (text ? comparator.orderingTermOf(ShownText::orderedText(texts, column.name))
                          : comparator.orderingTerm(Shot::databaseTableName));
    }
    ordering << QStringLiteral("\"shotlist\".id");
    sql += QStringLiteral(" ORDER BY ") + ordering.join(QStringLiteral(", "));
    return fetchAll(db, sql, arguments);
}

std::vector<ShotInfo> ShotInfoQuery::fetch(ReadOnlyDatabase db,
                                           const std::vector<MatchingPattern>& outputPatterns,
                                           const std::vector<ShotInfoComparator>& sortOrder, Texts texts) {
    std::vector<ShotInfo> infos;
    for (const Row& row : fetchRows(db, outputPatterns, sortOrder, std::nullopt, texts)) {
        infos.push_back(ShotInfo::fromRow(row));
        if (texts == Texts::shown) {
            ShownText::showTexts(infos.back().shot);
        }
    }
    return infos;
}

ShotInfoQuery::Value ShotInfoQuery::fetch(ReadOnlyDatabase db) const {
    return Value(fetch(db, reportOutputPatterns(db), sortOrder, Texts::shown));
}

} // namespace Tessery
