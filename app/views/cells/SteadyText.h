#pragma once

class QLabel;
class QString;

namespace Tessery {

// Sets a label's text, and has its layout done again only when the text needs another
// size: the label is held at the size its text asks for, so a count that changes with
// every delivery (files streaming in) repaints the label alone rather than laying out
// the whole panel it sits in each time. For labels whose digits are all as wide
// (useMonospacedDigits): a text that differs from the one before in digits alone keeps
// its size without measuring, and one of as many characters keeps at least that size.
void setSteadyText(QLabel& label, const QString& text);

} // namespace Tessery
