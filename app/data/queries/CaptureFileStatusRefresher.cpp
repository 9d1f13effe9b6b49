/*
 * Keeps a capture-file list up to date between commits, on top of CaptureFileShotQuery. fetch
 * reads the document's output patterns and every row of the query into m_rows. refresh turns a
 * commit's changes into the ids of the touched files, reads only those rows through the same
 * query, and splices them into m_rows. refresh answers nullopt, asking for a full fetch, before
 * any fetch, for a limited query, or when more than 2000 files changed.
 */
#include "app/data/queries/CaptureFileStatusRefresher.h"

#include "app/data/queries/CaptureFileShotQuery.h"
#include "app/data/queries/ChangedIDs.h"
#include "app/data/queries/ReportOutputPatterns.h"

#include <QSet>
#include <algorithm>

namespace Tessery {

using namespace Platform::Sql;
using Keelstone::CaptureFileStatus;

namespace {

// Past this, reading everything again is as quick as reading the files alone.
constexpr std::size_t maximumChangedFiles = 2000;

// The files the changes touched, ascending; nullopt when too many.
std::optional<std::vector<std::int64_t>> changedFiles(const std::vector<RowChange>& changes) {
    QSet<std::int64_t> files;
    for (const RowChange& change : changes) {
        if (change.table == QLatin1String("capturefile")) {
            // Both ids go in, so that a file's old and new row ids are each read again.
            files << change.rowID << change.oldRowID;
        } else if (change.table == QLatin1String("outputfile")) {
            // An output change counts for the file it left and the file it joined.
            addReferencedIDs(change, QStringLiteral("captureFileId"), files);
        }
        // The limit is checked after each change, so a commit touching 2001 distinct files stops
        // at once with nullopt.
        if (std::size_t(files.size()) > maximumChangedFiles) {
            return std::nullopt;
        }
    }
    // QSet iterates in no set order, so the ids are sorted to come ascending as promised.
    std::vector<std::int64_t> sorted(files.begin(), files.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace

CaptureFileStatusRefresher::CaptureFileStatusRefresher(const CaptureFileShotQuery& query)
    : m_query(std::make_shared<const CaptureFileShotQuery>(query))
    , m_rows(sortTerms(query.sortOrder)) {}

std::vector<FollowedRows> CaptureFileStatusRefresher::followedRows() {
    return {{QStringLiteral("captureFile"), {}},
            {QStringLiteral("outputFile"), {QStringLiteral("captureFileId")}}};
}

std::vector<Row>
CaptureFileStatusRefresher::fetchRows(ReadOnlyDatabase db,
                                      const std::optional<std::vector<std::int64_t>>& ids) const {
    return m_query->fetchRows(db, m_outputPatterns, ids);
}

CaptureFileStatusRefresher::Value CaptureFileStatusRefresher::fetch(ReadOnlyDatabase db) {
    // The patterns are kept, so that refresh reads changed rows with the same patterns as this
    // full fetch.
    m_outputPatterns = reportOutputPatterns(db);
    auto [rows, keys] = recordsAndKeys<CaptureFileStatus>(fetchRows(db, std::nullopt), m_rows.terms());
    return m_rows.reset(std::move(rows), std::move(keys));
}

std::optional<CaptureFileStatusRefresher::Value>
CaptureFileStatusRefresher::refresh(ReadOnlyDatabase db, const std::vector<RowChange>& changes) {
    // A first screenful is read again whole: a changed file may enter or leave it.
    if (!m_rows.isSet() || m_query->limitsRows()) {
        return std::nullopt;
    }
    const std::optional<std::vector<std::int64_t>> files = changedFiles(changes);
    if (!files) {
        return std::nullopt;
    }
    // Changes that touched no capture file or output leave the rows as they are.
    if (files->empty()) {
        return m_rows.snapshot();
    }
    // A failure here leaves the rows as they were.
    auto [rows, keys] = recordsAndKeys<CaptureFileStatus>(fetchRows(db, *files), m_rows.terms());
    return m_rows.splice(*files, std::move(rows), std::move(keys));
}

} // namespace Tessery
