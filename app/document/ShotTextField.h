#pragma once

#include "app/data/RecordColumnWrite.h"
#include "session_core/database/Shot.h"

#include <QString>
#include <exception>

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

// Writes the text into the field through shotTextColumn().
void setShotText(Keelstone::Shot& shot, ShotTextField field, const QString& text);

// The alert text for a failed save of `text`: a name another shot has already taken,
// or any other failure.
QString shotTextSaveFailure(const std::exception_ptr& error, const QString& text);

} // namespace Tessery
