#pragma once

class QLabel;
class QString;

namespace Tessery {

// Sets a label's text, and has its layout done again only when the text needs another
// size: the label is held at the size its text asks for, so a count that changes with
// every delivery (files streaming in) repaints the label alone rather than laying out
// the whole panel it sits in each time. A text of as many characters keeps at least the
// size it had (digits are as wide as each other in the values it holds).
void setSteadyText(QLabel& label, const QString& text);

} // namespace Tessery
