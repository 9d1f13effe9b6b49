#pragma once

#include "tokens/token_naming_ui/TokenStyles.h"

class QWidget;

namespace QuillmarkUI {

// The frame of a one-line field drawn as the style draws a line edit's, so that a token field
// sits among line edits at their height, with their border and focus ring.

// The frame's width on each side.
int lineEditFrameWidth(const QWidget& field);
// The height a line edit takes in the field's font and style.
int lineEditHeight(const QWidget& field);
// Paints the panel behind the field's content: the style's line-edit panel (with the focus ring
// while the field has focus) for the square bezel, a rounded panel for the rounded one.
void paintLineEditFrame(QWidget& field, BezelStyle style);

} // namespace QuillmarkUI
