#pragma once

class QWidget;

namespace TessUIExtensions {

// Closes the sheet (window-modal dialog) that shows `content`: the dialog is
// rejected, which also ends its modality over the window it belongs to. Content
// that is not in a dialog closes its own window.
void dismissSheet(QWidget* content);

} // namespace TessUIExtensions
