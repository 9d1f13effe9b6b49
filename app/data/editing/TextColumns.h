#pragma once

#include "app/data/editing/TextColumn.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"

namespace Tessery::TextColumns {

// The text columns the interface renames in place. None trims or checks the text:
// the table's constraints decide whether a write succeeds.

// Stored unchanged; a name that makes no usable folder has a notice (shotFolderNamesNotice).
TextColumn<Keelstone::Shot> shotName();
// An empty text stores NULL.
TextColumn<Keelstone::Shot> shotNickname();
// An empty text stores NULL; any other loses its leading and trailing "/".
TextColumn<Keelstone::Shot> shotSetList();
// An empty text stores NULL, any other as typed (the overview's cell).
TextColumn<Keelstone::Shot> shotSetListAsTyped();
TextColumn<Keelstone::MatchingPattern> patternName();

} // namespace Tessery::TextColumns
