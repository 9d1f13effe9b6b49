#pragma once

#include "app/data/queries/RowSnapshot.h"
#include "app/data/queries/SortedRows.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/Row.h"
#include "platform/sql/RowChange.h"
#include "session_core/database/CaptureFileStatus.h"
#include "session_core/database/MatchingPattern.h"

#include <memory>
#include <optional>
#include <vector>

namespace Tessery {

struct CaptureFileShotQuery;

// A row's id, for keyed lists of capture files.
struct CaptureFileStatusKey {
    std::int64_t operator()(const Keelstone::CaptureFileStatus& row) const { return row.id(); }
};

// Keeps the rows of a file table's observation between commits: after a commit that
// changed some files or their outputs, only those files are read again and put back
// in their places, and the list comes with the edit, so that a table of a large shoot
// follows a new capture at once. The rows always equal what a full fetch would give.
// Used on the database queue only.
class CaptureFileStatusRefresher {
public:
    using Value = RowSnapshot<Keelstone::CaptureFileStatus>;

    explicit CaptureFileStatusRefresher(const CaptureFileShotQuery& query);

    // The rows whose changes tell which files changed.
    static std::vector<Platform::Sql::FollowedRows> followedRows();

    // Reads every file of the query.
    Value fetch(Platform::Sql::ReadOnlyDatabase db);
    // The rows after `changes`, or nullopt when so many files changed that a full
    // fetch is quicker (or there was none yet).
    std::optional<Value> refresh(Platform::Sql::ReadOnlyDatabase db,
                                 const std::vector<Platform::Sql::RowChange>& changes);

private:
    // Reads the files of the query, only those with `ids` when given.
    std::vector<Platform::Sql::Row> fetchRows(Platform::Sql::ReadOnlyDatabase db,
                                              const std::optional<std::vector<std::int64_t>>& ids) const;

    std::shared_ptr<const CaptureFileShotQuery> m_query;
    std::vector<Keelstone::MatchingPattern> m_outputPatterns;
    SortedRows<Keelstone::CaptureFileStatus, CaptureFileStatusKey> m_rows;
};

} // namespace Tessery
