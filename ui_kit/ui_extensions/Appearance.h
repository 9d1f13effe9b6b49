#pragma once

#include <QPalette>

class QApplication;
class QStyle;

namespace TessUI {

// The one dark palette every window uses: a studio is dark, and the windows prefer the
// dark colour scheme.
QPalette darkPalette();
// The Fusion style with check boxes and radio buttons whose edge stands out from a
// dark window (Fusion draws them near black on dark grey), and scroll bars and header
// sections the painting thread draws alone (ScrollBarTrack.h, HeaderSection.h); the
// caller owns it.
QStyle* makeStyle();
// That style with the dark palette, for the whole application. Call once at start-up,
// after the application object exists.
void applyAppearance(QApplication& app);

} // namespace TessUI
