#pragma once

#include "platform/sql/Database.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/RowChange.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tessery {

// Adds the ids the change's `column` (a followed column) held before and after it: a
// reference that moved counts for the row it left and the row it joined.
void addReferencedIDs(const Platform::Sql::RowChange& change, const QString& column, QSet<std::int64_t>& ids);

// The shots whose files or outputs a commit changed.
struct ChangedShots {
    QSet<std::int64_t> shots;
    // A file without a shot changed, or an output whose file has none or is gone.
    bool unassigned = false;

    // The changed shots `takesIn` takes in; the absent id stands for the files without a shot.
    template <typename TakesIn>
    std::vector<std::optional<std::int64_t>> touched(TakesIn&& takesIn) const {
        std::vector<std::optional<std::int64_t>> result;
        for (const std::int64_t shot : shots) {
            if (takesIn(std::optional<std::int64_t>(shot))) {
                result.emplace_back(shot);
            }
        }
        if (unassigned && takesIn(std::optional<std::int64_t>())) {
            result.emplace_back(std::nullopt);
        }
        return result;
    }
};

// Past these, reading a whole list again is as quick as finding the shots.
inline constexpr qsizetype maximumChangedShots = 200;
inline constexpr qsizetype maximumChangedFiles = 5000;

// Whose changes tell: the capture files alone, or their outputs too.
enum class ChangesOf { files, filesAndOutputs };

// The shots a commit's changes of captureFile (shotlistId followed) and outputFile
// (captureFileId followed) touched: a file counts for the shot it left and the shot it
// joined, an output for the shot its file belongs to now (a file that moved named both).
// Changes of other tables are the caller's. Nullopt when more shots or files changed
// than the limits.
std::optional<ChangedShots> changedShots(Platform::Sql::ReadOnlyDatabase db,
                                         const std::vector<Platform::Sql::RowChange>& changes,
                                         ChangesOf of = ChangesOf::filesAndOutputs);

} // namespace Tessery
