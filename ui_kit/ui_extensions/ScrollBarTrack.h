#pragma once

class QPainter;
class QRect;
class QStyleOptionSlider;

namespace TessUI {

// A scroll bar's groove (over the whole bar) and slider in flat, opaque colours drawn by
// the painting thread alone (see OpaqueFill.h): a bar beside a long table is far taller
// than the fills Qt keeps on that thread, and Fusion's translucent lines and gradients are
// not. The arrow buttons are the style's to draw over it. `slider` is the slider's rect,
// drawn when the option's sub-controls name it.
void drawScrollBarTrack(const QStyleOptionSlider& option, QPainter& painter, const QRect& slider);

} // namespace TessUI
