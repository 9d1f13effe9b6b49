#pragma once

#include "app/data/queries/PerShotSums.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/RowChange.h"
#include "platform/sql/StatementArguments.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Tessery {

// Keeps a count between commits as the counts of every shot's files (and of the files
// without a shot), so that after a commit only the shots whose files or outputs changed
// are counted again: a figure follows a new capture without counting every file of a
// large shoot. The derived refresher says which shots its count takes in and how their
// counts are read. Used on the database queue only.
class PerShotCountRefresher {
public:
    using Value = std::int64_t;

    virtual ~PerShotCountRefresher() = default;

    Value fetch(Platform::Sql::ReadOnlyDatabase db);
    // The count after `changes`, or nullopt when a full fetch must tell (so many shots
    // changed that it is as quick, the derived refresher asks for one, or there was
    // none yet).
    std::optional<Value> refresh(Platform::Sql::ReadOnlyDatabase db,
                                 const std::vector<Platform::Sql::RowChange>& changes);

protected:
    using ShotID = std::optional<std::int64_t>;
    using Counts = std::map<ShotID, std::int64_t>;

    // Whether the count takes in the files of `shot` (the absent id: the files without one).
    virtual bool counts(const ShotID& shot) const = 0;
    // Whether `changes` leave the kept counts unusable, beyond the shots they touched.
    virtual bool needsFullFetch(const std::vector<Platform::Sql::RowChange>&) const { return false; }
    // The counts per shot, only of `shots` when given; a shot without any has no entry.
    // Without `shots` it reads for a full fetch, and may fail as the query's own does.
    virtual Counts fetchShots(Platform::Sql::ReadOnlyDatabase db,
                              const std::optional<std::vector<ShotID>>& shots) const = 0;

    // "(column IN (…) OR column IS NULL)" for `shots`, "0" for none.
    static QString shotCondition(const QString& column, const std::vector<ShotID>& shots);
    // The counts of the rows of `sql`, each a "shot" and its "count".
    static Counts countsByShot(Platform::Sql::ReadOnlyDatabase db, const QString& sql,
                               const Platform::Sql::StatementArguments& arguments = {});

private:
    PerShotSums<std::int64_t> m_counts;
};

} // namespace Tessery
