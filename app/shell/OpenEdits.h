#pragma once

class QWidget;

namespace Tessery {

// Stores what the user is typing in any cell or list editor of `window` (its tables,
// its lists and the sheets over it) and closes the editor, as Return would. Saving,
// reverting and closing call it first, so that the file holds what the window shows.
void finishOpenEdits(QWidget& window);

} // namespace Tessery
