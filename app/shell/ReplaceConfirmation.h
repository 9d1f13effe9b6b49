#pragma once

#include <QString>

class QWidget;

namespace Tessery {

// Asks through the dialog seam whether to replace the existing file at `path`, for a
// name the save dialog never asked about (an extension added after it closed). True
// only when the user chose Replace; the question's title is the dialog's.
bool confirmReplacing(const QString& path, const QString& title, QWidget* parent);

} // namespace Tessery
