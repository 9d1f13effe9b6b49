#pragma once

class QHeaderView;
class QPainter;
class QStyleOptionHeader;

namespace TessUI {

// A table header's section in flat, opaque colours drawn by the painting thread alone (see
// OpaqueFill.h): Fusion draws a section wider than Qt's threshold with a translucent line
// that Qt hands to its global pool, at every window's first paint of each width. Its
// label and sort arrow stay the style's.
void drawHeaderSection(const QStyleOptionHeader& option, QPainter& painter);

// The width `header`'s section `logical` needs to show its title whole beside a sort
// indicator, with the style's margins: any column may be the one sorted by.
int headerSectionWidth(const QHeaderView& header, int logical);

} // namespace TessUI
