#pragma once

#include "app/data/editing/RecordColumnWrite.h"
#include "session_core/database/Shot.h"

#include <QString>

namespace Tessery {

// The text fields of a shot that the overview edits in place.
enum class ShotTextField {
    setList,
    name,
    nickname,
};

// The field's column as the overview writes it: as typed, where an empty set list or
// nickname stores none and an empty name stays the empty name. Nothing is trimmed, not
// even the set list's outer "/" that the inspector removes.
TextColumn<Keelstone::Shot> shotTextColumn(ShotTextField field);

} // namespace Tessery
