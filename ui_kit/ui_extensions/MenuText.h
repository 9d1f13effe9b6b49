#pragma once

#include <QString>

namespace TessUIExtensions {

// A text the user wrote (a preset's or a file's name) as a menu item's title, shown as
// it stands: each "&" doubled, so none is taken for a mnemonic marker and dropped.
inline QString menuItemText(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace TessUIExtensions
