/*
 * Builds the shotlist report from shot rows and output patterns read together from the database,
 * then gives its header, one row per shot and a totals row as locale-formatted text. The header,
 * each row and the totals list five fixed columns, then one column per output pattern in the order
 * of m_outputPatterns. Because of this, every row has as many cells as the header. Pattern counts
 * are looked up by pattern name in each shot's map of output counts.
 */
#include "app/data/reports/ShotlistReport.h"

#include "app/data/queries/ReportOutputPatterns.h"
#include "app/data/queries/ShotInfoQuery.h"
#include "app/data/reports/ReportCells.h"

namespace Tessery {

using namespace Keelstone;
using namespace Platform::Sql;

namespace {

// A pattern missing from the shot's map counts as zero, so the shot still gets a cell for that
// column, e.g. "0".
std::int64_t outputCount(const ShotInfo& item, const QString& patternName) {
    const auto count = item.outputCounts.find(patternName);
    return count != item.outputCounts.end() ? count->second : 0;
}

} // namespace

ShotlistReport::ShotlistReport(std::vector<ShotInfo> reportData, std::vector<MatchingPattern> outputPatterns,
                               QLocale locale)
    : m_reportData(std::move(reportData))
    , m_outputPatterns(std::move(outputPatterns))
    , m_locale(std::move(locale)) {}

// The same pattern list drives the query and is kept in the report, so the pattern columns match
// the counts fetched; the locale is the default one.
ShotlistReport ShotlistReport::read(Database& db) {
    const std::vector<MatchingPattern> outputPatterns = reportOutputPatterns(db);
    return ShotlistReport(ShotInfoQuery::fetch(db, outputPatterns, shotInfoDefaultSortOrder(), Texts::whole),
                          outputPatterns);
}

QStringList ShotlistReport::titles() const {
    QStringList titles{QStringLiteral("Shot Name"), QStringLiteral("Raw File Count"),
                       QStringLiteral("RAW File Size"), QStringLiteral("Rated Files"),
                       QStringLiteral("Tagged Files")};
    for (const MatchingPattern& pattern : m_outputPatterns) {
        titles << pattern.name;
    }
    return titles;
}

QStringList ShotlistReport::row(const ShotInfo& item) const {
    QStringList cells{item.shot.name, integerCell(item.captureFileCount, m_locale),
                      sizeCell(item.captureFileFileSizeSum, m_locale), integerCell(item.ratedFiles, m_locale),
                      integerCell(item.taggedFiles, m_locale)};
    for (const MatchingPattern& pattern : m_outputPatterns) {
        cells << integerCell(outputCount(item, pattern.name), m_locale);
    }
    return cells;
}

std::vector<QStringList> ShotlistReport::itemRows() const {
    std::vector<QStringList> rows;
    rows.reserve(m_reportData.size());
    for (const ShotInfo& item : m_reportData) {
        rows.push_back(row(item));
    }
    return rows;
}

// Sums over every shot. With no shots the row is still given, with every count zero.
std::optional<QStringList> ShotlistReport::totals() const {
    std::int64_t captureFiles = 0;
    std::int64_t size = 0;
    std::int64_t rated = 0;
    std::int64_t tagged = 0;
    // One running sum per output pattern, indexed like m_outputPatterns.
    std::vector<std::int64_t> outputs(m_outputPatterns.size(), 0);
    for (const ShotInfo& item : m_reportData) {
        captureFiles += item.captureFileCount;
        size += item.captureFileFileSizeSum;
        rated += item.ratedFiles;
        tagged += item.taggedFiles;
        for (std::size_t index = 0; index < m_outputPatterns.size(); ++index) {
            outputs[index] += outputCount(item, m_outputPatterns[index].name);
        }
    }
    QStringList cells{QStringLiteral("Total"), integerCell(captureFiles, m_locale), sizeCell(size, m_locale),
                      integerCell(rated, m_locale), integerCell(tagged, m_locale)};
    for (const std::int64_t count : outputs) {
        cells << integerCell(count, m_locale);
    }
    return cells;
}

// E.g. a document named "Spring" gives "Spring Report"; a document never saved gives "Shotlist
// Report".
QString ShotlistReport::title(const std::optional<QString>& documentName) const {
    return documentName ? *documentName + QStringLiteral(" Report") : QStringLiteral("Shotlist Report");
}

} // namespace Tessery
