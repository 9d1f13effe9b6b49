#include "app/data/queries/ShotURLQuery.h"

namespace Tessery {

ShotURLQuery::Value ShotURLQuery::fetch(Platform::Sql::ReadOnlyDatabase db) const {
    // Reads the table also without an id, so that the observation watches it.
    return Keelstone::ShotURL::find(shotID, db);
}

} // namespace Tessery
