#pragma once

namespace QuillmarkUI {

// How the field's frame is drawn.
enum class BezelStyle { squareBezel = 0, roundedBezel = 1 };

// How an element is drawn: `none` as plain text, the others as a bubble of that shape
// (`default_` is the rounded bubble).
enum class TokenStyle { default_ = 0, none = 1, rounded = 2, squared = 3, plainSquared = 4 };

} // namespace QuillmarkUI
