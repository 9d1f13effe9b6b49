/*
 * Finds shot names beginning with "." and builds the alert about them. Each such name is collected
 * once, in first-seen order, and quoted in curly quotes; the wording is singular for one name and
 * plural, comma-joined, for several.
 */
#include "app/data/editing/HiddenShotNames.h"

namespace Tessery {

bool isHiddenShotName(const QString& name) {
    return name.startsWith(u'.');
}

std::optional<QString> hiddenShotNamesNotice(const QStringList& names) {
    QStringList hidden;
    for (const QString& name : names) {
        if (isHiddenShotName(name) && !hidden.contains(name)) {
            hidden << name;
        }
    }
    if (hidden.isEmpty()) {
        return std::nullopt;
    }
    QStringList quoted;
    for (const QString& name : hidden) {
        quoted << QStringLiteral("\u201C%1\u201D").arg(name);
    }
    // Example: for {".a", "b", ".a"} the notice names “.a” once, in the singular sentence.
    return hidden.size() == 1
               ? QStringLiteral("The shot %1 gets a hidden folder, which indexing skips.").arg(quoted.front())
               : QStringLiteral("The shots %1 get hidden folders, which indexing skips.")
                     .arg(quoted.join(QStringLiteral(", ")));
}

QString hiddenShotNamesReason() {
    return QStringLiteral("A name that begins with \u201C.\u201D makes a hidden folder, so its files are "
                          "not counted. Rename the shot to have them counted.");
}

} // namespace Tessery
