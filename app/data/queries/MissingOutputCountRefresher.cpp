#include "app/data/queries/MissingOutputCountRefresher.h"

namespace Tessery {

using namespace Platform::Sql;

std::vector<FollowedRows> MissingOutputCountRefresher::followedRows() {
    return {{QStringLiteral("captureFile"), {QStringLiteral("shotlistId")}},
            {QStringLiteral("outputFile"), {QStringLiteral("captureFileId")}}};
}

MissingOutputCountRefresher::Counts
MissingOutputCountRefresher::fetchShots(ReadOnlyDatabase db,
                                        const std::optional<std::vector<ShotID>>& shots) const {
    // A path is one file, and a file has one shot: the shots' counts add up to the
    // number of paths.
    QString sql = QStringLiteral(
        "SELECT \"captureFile\".\"shotlistId\" AS \"shot\", COUNT(DISTINCT \"captureFile\".\"path\") AS "
        "\"count\" FROM \"captureFile\" JOIN \"outputFile\" ON \"outputFile\".\"captureFileId\" = "
        "\"captureFile\".\"id\" WHERE (\"captureFile\".\"shotlistId\" IS NOT NULL) AND "
        "(outputFile.fileExists = 0)");
    if (shots) {
        sql +=
            QStringLiteral(" AND ") + shotCondition(QStringLiteral("\"captureFile\".\"shotlistId\""), *shots);
    }
    sql += QStringLiteral(" GROUP BY \"shot\"");
    return countsByShot(db, sql);
}

} // namespace Tessery
