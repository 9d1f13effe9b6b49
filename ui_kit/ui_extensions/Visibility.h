#pragma once

class QWidget;

namespace TessUIExtensions {

// Disables `widget` and every control inside it when `flag` is false; true does not
// re-enable a widget whose parent is disabled. Returns the widget.
QWidget* enabled(QWidget* widget, bool flag);

// Leaves `widget` as it is when `flag` is true; when false it is hidden for good:
// neither drawn nor given space in its layout, and it receives no events.
QWidget* debugOnly(QWidget* widget, bool flag);

} // namespace TessUIExtensions
