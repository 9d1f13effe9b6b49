#pragma once

namespace Tessery {

// The text columns the interface edits in place, by name: what a view hands the
// document's text edit, which knows how each is written (TextColumns).
enum class EditedText {
    shotName,
    shotNickname,
    shotSetList,
    // The overview's set-list cell: stored as typed, its outer "/" kept.
    shotSetListAsTyped,
    patternName,
};

} // namespace Tessery
