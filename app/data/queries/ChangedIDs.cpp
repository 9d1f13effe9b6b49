/*
 * Turns a commit's row changes into the ids they reference. addReferencedIDs gathers an id
 * column's values before and after a change. changedShots collects the shots of changed capture
 * files and the files of changed outputs, then looks up those files' current shots with one query.
 * It gives nullopt once the shot or file limits are passed.
 */
#include "app/data/queries/ChangedIDs.h"

#include "app/data/queries/IDList.h"

namespace Tessery {

using namespace Platform::Sql;

void addReferencedIDs(const RowChange& change, const QString& column, QSet<std::int64_t>& ids) {
    // A side whose value is missing or not an integer adds nothing, and no flag is set for it.
    for (const auto& value : {change.valueBefore(column), change.valueAfter(column)}) {
        if (!value) {
            continue;
        }
        if (const auto* id = std::get_if<std::int64_t>(&value->storage())) {
            ids << *id;
        }
    }
}

namespace {

// Adds the ids `column` held on each side the change has (an insert has no before, a
// removal no after); a side that references no row sets `none`.
void addSides(const RowChange& change, const QString& column, QSet<std::int64_t>& ids, bool& none) {
    // Each side is paired with whether the change has it: an update has both sides.
    const std::pair<std::optional<DatabaseValue>, bool> sides[] = {
        {change.valueBefore(column), change.kind != RowChange::Kind::insert},
        {change.valueAfter(column), change.kind != RowChange::Kind::remove}};
    for (const auto& [value, present] : sides) {
        if (!present) {
            continue;
        }
        // A present side whose value is missing or not an integer, such as a NULL shotlistId, sets
        // none.
        if (const auto* id = value ? std::get_if<std::int64_t>(&value->storage()) : nullptr) {
            ids << *id;
        } else {
            none = true;
        }
    }
}

} // namespace

std::optional<ChangedShots> changedShots(ReadOnlyDatabase db, const std::vector<RowChange>& changes,
                                         ChangesOf of) {
    ChangedShots changed;
    QSet<std::int64_t> files;
    bool fileless = false; // an output without a file counts for no shot, as a file without one
    for (const RowChange& change : changes) {
        if (change.table == QLatin1String("capturefile")) {
            addSides(change, QStringLiteral("shotlistId"), changed.shots, changed.unassigned);
        } else if (of == ChangesOf::filesAndOutputs && change.table == QLatin1String("outputfile")) {
            addSides(change, QStringLiteral("captureFileId"), files, fileless);
        }
        // Checking after each change stops a huge commit early.
        if (changed.shots.size() > maximumChangedShots || files.size() > maximumChangedFiles) {
            return std::nullopt;
        }
    }
    changed.unassigned = changed.unassigned || fileless;
    if (!files.isEmpty()) {
        const std::vector<std::int64_t> ids(files.begin(), files.end());
        const std::vector<Row> owners =
            fetchAll(db, QStringLiteral("SELECT id, shotlistId FROM captureFile WHERE ") +
                             idInList(QStringLiteral("id"), ids));
        // Fewer owners than ids means an output's file is gone. Such an output belongs to no shot,
        // so the unassigned files count as changed.
        if (owners.size() < ids.size()) {
            changed.unassigned = true;
        }
        for (const Row& owner : owners) {
            if (const auto shot = owner.get<std::optional<std::int64_t>>(u"shotlistId")) {
                changed.shots << *shot;
            } else {
                changed.unassigned = true;
            }
        }
    }
    // The owner lookup can add shots past the limit: 150 shots from files plus 60 from outputs
    // make 210, more than 200, which gives nullopt.
    if (changed.shots.size() > maximumChangedShots) {
        return std::nullopt;
    }
    return changed;
}

} // namespace Tessery
