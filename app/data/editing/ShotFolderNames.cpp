/*
 * Classifies a shot name by the folder it would make and builds one message for a batch of names.
 * shotFolderName first rejects names that cannot be a single path component, then defers to the
 * capture folder filter that indexing uses, and finally to its temporary-name test.
 * shotFolderNamesNotice buckets each name by that verdict, keeping each name once per bucket in
 * first-seen order, and joins one sentence per non-empty bucket into a description and the
 * matching explanations into a reason. storedTestFolderName supplies the test folder name the
 * filter compares against.
 */
#include "app/data/editing/ShotFolderNames.h"

#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/indexing/CaptureFolderFilter.h"

namespace Tessery {

namespace {

// Wraps each name in curly double quotes and joins them with a comma: ["A", "B"] -> “A”, “B”.
QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names) {
        quoted << QStringLiteral("\u201C%1\u201D").arg(name);
    }
    return quoted.join(QStringLiteral(", "));
}

// A repeated name is listed once, at the place it first appeared.
void addOnce(QStringList& names, const QString& name) {
    if (!names.contains(name)) {
        names << name;
    }
}

} // namespace

ShotFolderName shotFolderName(const QString& name, const std::optional<QString>& testFolderName) {
    // Checked before the filter, so such a name is reported as notAFolderName whatever verdict the
    // filter would give it.
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/') ||
        name.contains(QChar(u'\0'))) {
        return ShotFolderName::notAFolderName;
    }
    // The walk's own rule, so that what the user is told is what indexing does.
    using Verdict = Keelstone::CaptureFolderFilter::Verdict;
    // Depth 1 asks about a folder directly inside the capture folder. The tooDeep and unreadable
    // verdicts are not treated as problems here and fall through with kept to the temporary-name
    // test.
    switch (Keelstone::CaptureFolderFilter(testFolderName).folder(name, 1)) {
    case Verdict::hidden:
        return ShotFolderName::hidden;
    case Verdict::captureOne:
    case Verdict::testFolder:
        return ShotFolderName::leftOut;
    case Verdict::kept:
    case Verdict::tooDeep:
    case Verdict::unreadable:
        break;
    }
    return Keelstone::CaptureFolderFilter::isTemporary(name) ? ShotFolderName::notMonitored
                                                             : ShotFolderName::usable;
}

std::optional<ShotFolderNamesNotice> shotFolderNamesNotice(const QStringList& names,
                                                           const std::optional<QString>& testFolderName) {
    QStringList hidden;
    QStringList unusable;
    QStringList leftOut;
    QStringList notMonitored;
    bool slash = false;
    bool captureOne = false;
    for (const QString& name : names) {
        switch (shotFolderName(name, testFolderName)) {
        case ShotFolderName::hidden:
            addOnce(hidden, name);
            break;
        case ShotFolderName::notAFolderName:
            addOnce(unusable, name);
            // slash is set only when an unusable name holds a "/", so a lone "." or ".." gets the
            // shorter reason.
            slash = slash || name.contains(u'/');
            break;
        case ShotFolderName::leftOut:
            addOnce(leftOut, name);
            captureOne = captureOne || name == QLatin1String("CaptureOne");
            break;
        case ShotFolderName::notMonitored:
            addOnce(notMonitored, name);
            break;
        case ShotFolderName::usable:
            break;
        }
    }
    // An empty list, or one where every name is usable, gives no notice.
    if (hidden.isEmpty() && unusable.isEmpty() && leftOut.isEmpty() && notMonitored.isEmpty()) {
        return std::nullopt;
    }
    // Sentences always follow a fixed order (unusable, hidden, left out, not monitored), whatever
    // order the names came in.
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
    if (!leftOut.isEmpty()) {
        description << (leftOut.size() == 1 ? QStringLiteral("The shot %1 gets a folder that indexing skips.")
                                            : QStringLiteral("The shots %1 get folders that indexing skips."))
                           .arg(quotedList(leftOut));
        // Any left-out name other than "CaptureOne" counts as a test-folder name. ["CaptureOne",
        // "Tests"] gives 2 > 1 and writes both reasons; "CaptureOne" alone gives 1 > 1, which is
        // false, so only the first reason is written.
        const bool testFolder = leftOut.size() > (captureOne ? 1 : 0);
        if (captureOne) {
            reason << QStringLiteral("Folders named “CaptureOne” hold Capture One’s own files, so indexing "
                                     "skips them and their files are not counted.");
        }
        if (testFolder) {
            reason << QStringLiteral("Folders named as the test folder hold test shots, so indexing skips "
                                     "them and their files are not counted.");
        }
    }
    if (!notMonitored.isEmpty()) {
        description << (notMonitored.size() == 1
                            ? QStringLiteral("The shot %1 gets a folder that monitoring ignores.")
                            : QStringLiteral("The shots %1 get folders that monitoring ignores."))
                           .arg(quotedList(notMonitored));
        reason << QStringLiteral("Monitoring takes folders and files whose names begin with “temp” for "
                                 "temporary files: such a shot’s folder, and files named after it, are "
                                 "counted only when the capture folder is indexed.");
    }
    // When an unusable name is present, the closing advice is about giving that shot a folder of
    // its own; otherwise it is about getting files counted.
    reason << (unusable.isEmpty() ? QStringLiteral("Rename the shot to have them counted.")
                                  : QStringLiteral("Rename such a shot to give it a folder of its own."));
    return ShotFolderNamesNotice{description.join(u' '), reason.join(u' ')};
}

std::optional<QString> storedTestFolderName(Platform::Sql::Database& db) {
    // The table and column names come from DocumentSettings and are placed into the SQL text
    // unquoted.
    return db.fetchValue<QString>(QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                                      .arg(Keelstone::DocumentSettings::Columns::testFolderName,
                                           Keelstone::DocumentSettings::databaseTableName));
}

} // namespace Tessery
