/*
 * Maps each overview text field to its column; the set list uses the as-typed column.
 */
#include "app/data/editing/ShotTextField.h"

#include "app/data/editing/TextColumns.h"

namespace Tessery {

TextColumn<Keelstone::Shot> shotTextColumn(ShotTextField field) {
    using Keelstone::Shot;
    switch (field) {
    case ShotTextField::setList:
        return TextColumns::shotSetListAsTyped();
    case ShotTextField::name:
        return TextColumns::shotName();
    case ShotTextField::nickname:
        return TextColumns::shotNickname();
    }
    // Reached only for a value outside the enum, and falls back to the name column.
    return TextColumns::shotName();
}

} // namespace Tessery
