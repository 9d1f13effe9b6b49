#include "app/data/editing/ShotFolderNames.h"

namespace Tessery {

namespace {

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names) {
        quoted << QStringLiteral("\u201C%1\u201D").arg(name);
    }
    return quoted.join(QStringLiteral(", "));
}

} // namespace

ShotFolderName shotFolderName(const QString& name) {
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/') ||
        name.contains(QChar(u'\0'))) {
        return ShotFolderName::notAFolderName;
    }
    return name.startsWith(u'.') ? ShotFolderName::hidden : ShotFolderName::usable;
}

std::optional<ShotFolderNamesNotice> shotFolderNamesNotice(const QStringList& names) {
    QStringList hidden;
    QStringList unusable;
    bool slash = false;
    for (const QString& name : names) {
        switch (shotFolderName(name)) {
        case ShotFolderName::hidden:
            if (!hidden.contains(name)) {
                hidden << name;
            }
            break;
        case ShotFolderName::notAFolderName:
            if (!unusable.contains(name)) {
                unusable << name;
                slash = slash || name.contains(u'/');
            }
            break;
        case ShotFolderName::usable:
            break;
        }
    }
    if (hidden.isEmpty() && unusable.isEmpty()) {
        return std::nullopt;
    }
    QStringList description;
    QStringList reason;
    if (!unusable.isEmpty()) {
        description << (unusable.size() == 1
                            ? QStringLiteral("The name of the shot %1 can’t be a folder name.")
                            : QStringLiteral("The names of the shots %1 can’t be folder names."))
                           .arg(quotedList(unusable));
        reason << (slash
                       ? QStringLiteral("A folder name can’t be “.” or “..” or hold a “/”: such a shot gets "
                                        "no folder of its own, or folders inside folders, and exporting "
                                        "the capture folders leaves it out or nests it.")
                       : QStringLiteral("A folder name can’t be “.” or “..”: such a shot gets no folder of "
                                        "its own, and exporting the capture folders leaves it out."));
    }
    if (!hidden.isEmpty()) {
        description << (hidden.size() == 1
                            ? QStringLiteral("The shot %1 gets a hidden folder, which indexing skips.")
                            : QStringLiteral("The shots %1 get hidden folders, which indexing skips."))
                           .arg(quotedList(hidden));
        reason << QStringLiteral("A name that begins with “.” makes a hidden folder, so its files are not "
                                 "counted.");
    }
    reason << (unusable.isEmpty() ? QStringLiteral("Rename the shot to have them counted.")
                                  : QStringLiteral("Rename such a shot to give it a folder of its own."));
    return ShotFolderNamesNotice{description.join(u' '), reason.join(u' ')};
}

} // namespace Tessery
