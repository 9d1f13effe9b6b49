#pragma once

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

// Writes the text into the field as typed: an empty set list or nickname stores none,
// an empty name stays the empty name. Nothing is trimmed.
void setShotText(Keelstone::Shot& shot, ShotTextField field, const QString& text);

// The alert text for a failed save of `text`: a name another shot has already taken,
// or any other failure.
QString shotTextSaveFailure(const std::exception_ptr& error, const QString& text);

} // namespace Tessery
