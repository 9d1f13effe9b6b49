/*
 * Builds a table of capture files with one row per file: its name, size, colour tag and rating,
 * plus a Yes/No cell for each output pattern. The table is titled by document, shot and mode. read
 * gathers the output patterns, the file statuses and the shot's name from the database and passes
 * them to the constructor. titles, row and itemRows only read that stored state. Both titles and
 * row follow the same pattern order, so each status cell lands under its pattern's header.
 */
#include "app/data/reports/CaptureFileReport.h"

#include "app/data/formatting/ColorTagDisplay.h"
#include "app/data/queries/CaptureFileShotQuery.h"
#include "app/data/queries/ReportOutputPatterns.h"
#include "app/data/reports/ReportCells.h"
#include "platform/sql/Record.h"
#include "session_core/database/Shot.h"

namespace Tessery {

using namespace Keelstone;
using namespace Platform::Sql;

CaptureFileReport::CaptureFileReport(std::optional<QString> shotName, bool missingOutputOnly,
                                     std::vector<CaptureFileStatus> reportData,
                                     std::vector<MatchingPattern> outputPatterns, QLocale locale)
    : m_shotName(std::move(shotName))
    , m_missingOutputOnly(missingOutputOnly)
    , m_reportData(std::move(reportData))
    , m_outputPatterns(std::move(outputPatterns))
    , m_locale(std::move(locale)) {}

CaptureFileReport CaptureFileReport::read(Database& db, std::optional<std::int64_t> shotID,
                                          bool missingOutputOnly) {
    // The patterns are read first because the query needs them to compute each file's output
    // status, and the same list later sets the report's extra columns.
    const std::vector<MatchingPattern> outputPatterns = reportOutputPatterns(db);
    std::vector<CaptureFileStatus> reportData =
        CaptureFileShotQuery{shotID, captureFileStatusDefaultSortOrder(), missingOutputOnly}.fetch(
            db, outputPatterns);
    std::optional<QString> shotName;
    if (shotID) {
        shotName = find<Shot>(db, *shotID).name;
    }
    // The locale is left at its QLocale() default, which decides how the size and rating cells are
    // formatted.
    return CaptureFileReport(std::move(shotName), missingOutputOnly, std::move(reportData), outputPatterns);
}

QStringList CaptureFileReport::titles() const {
    QStringList titles{QStringLiteral("Filename"), QStringLiteral("File Size"), QStringLiteral("Color Tag"),
                       QStringLiteral("Rating")};
    for (const MatchingPattern& pattern : m_outputPatterns) {
        titles << pattern.name;
    }
    return titles;
}

QStringList CaptureFileReport::row(const CaptureFileStatus& item) const {
    const CaptureFile& file = item.captureFile;
    QStringList cells{file.filename(), sizeCell(file.fileSize, m_locale), displayName(file.colorTag),
                      integerCell(file.starRating, m_locale)};
    for (const MatchingPattern& pattern : m_outputPatterns) {
        const auto status = item.outputStatus.find(pattern.name);
        // A pattern absent from the file's status map counts as incomplete, so its cell reads No
        // instead of failing.
        const bool complete = status != item.outputStatus.end() && status.value();
        cells << (complete ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    return cells;
}

std::vector<QStringList> CaptureFileReport::itemRows() const {
    std::vector<QStringList> rows;
    rows.reserve(m_reportData.size());
    for (const CaptureFileStatus& item : m_reportData) {
        rows.push_back(row(item));
    }
    return rows;
}

QString CaptureFileReport::title(const std::optional<QString>& documentName) const {
    QStringList parts;
    if (documentName) {
        parts << *documentName;
    }
    if (m_shotName) {
        parts << *m_shotName;
    }
    parts << (m_missingOutputOnly ? QStringLiteral("Missing File Report")
                                  : QStringLiteral("Capture File Report"));
    // Document "Studio", shot "Portraits" and missing-only mode give "Studio Portraits Missing
    // File Report"; a missing document or shot name is simply left out.
    return parts.join(u' ');
}

} // namespace Tessery
