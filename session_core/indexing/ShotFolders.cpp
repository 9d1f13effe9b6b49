/*
 * Works out where a shot's folder lies inside the capture folder by rendering the capture pattern
 * for the shot and refusing any folder name that could lead out of it. cachedShotPath returns a
 * stored ShotURL row when one exists. Otherwise it computes the path and, only in a writable
 * database, stores it with whether the folder exists. shotFolders walks the capture folder and
 * lists every real subfolder at any depth.
 */
#include "session_core/indexing/ShotFolders.h"

#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/ShotURL.h"
#include "session_core/indexing/ActionError.h"
#include "session_core/indexing/OutputFolderIndexer.h"
#include "session_core/indexing/RequiredCaptureFolder.h"
#include "session_core/indexing/ShotFolderError.h"
#include "session_core/tokens/KeelstoneContent.h"

#include <QDir>
#include <QFileInfo>

namespace Keelstone {

namespace {

const Platform::Logger& outputLogger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("OutputGenerator"));
    return instance;
}

const Platform::Logger& fileLogger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("FileManager"));
    return instance;
}

// The folder's local path without trailing "/" (the root stays "/").
QString folderPath(const QUrl& folder) {
    // A URL that is not a local file contributes its decoded path.
    QString path = folder.isLocalFile() ? folder.toLocalFile() : folder.path(QUrl::FullyDecoded);
    // "/a/b//" becomes "/a/b", while "/" is left as it is.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

QString lastComponent(const QString& path) {
    // With no slash, lastIndexOf gives -1 and the whole path is returned. For example, "/x/Shots"
    // gives "Shots".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isReadOnly(Platform::Sql::Database& db) {
    return db.fetchValue<bool>(QStringLiteral("PRAGMA query_only")).value_or(false);
}

// The capture pattern; inside a read-only access a document without one gets the
// default pattern unstored.
MatchingPattern capturePattern(Platform::Sql::Database& db, bool readOnly) {
    return readOnly ? MatchingPattern::capturePatternOrDefault(db) : MatchingPattern::capturePattern(db);
}

void listFolders(const QString& root, const QString& relative, const std::optional<QString>& testFolderName,
                 std::vector<ListedFolder>& folders, const QUrl& captureFolder) {
    // An empty relative path means the capture folder itself.
    const QDir directory(relative.isEmpty() ? root : root + QLatin1Char('/') + relative);
    const QStringList names =
        directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& name : names) {
        // The "CaptureOne" folder and the test folder are skipped together with everything under
        // them. The test name is compared in composed (NFC) form on both sides.
        if (name == QLatin1String("CaptureOne") ||
            (testFolderName && name.normalized(QString::NormalizationForm_C) == *testFolderName)) {
            continue;
        }
        const QString path = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        fileLogger().debug("Found shot name %s.", name);
        // Each folder is listed before its own subfolders, and folders at every depth are
        // included.
        folders.push_back(ListedFolder{captureFolder, path});
        listFolders(root, path, testFolderName, folders, captureFolder);
    }
}

} // namespace

QUrl shotFolderURL(const Shot& shot, const QUrl& captureFolder, const MatchingPattern& capturePattern,
                   const std::optional<Quillmark::PatternItems>& items,
                   const Quillmark::TokenManager& tokenManager, const std::optional<QString>& documentName) {
    // Callers that handle many shots pass decoded items so the pattern is not decoded again for
    // each shot.
    const Quillmark::PatternItems pieces = items ? *items : tokenManager.decode(capturePattern.pattern);
    const QString root = folderPath(captureFolder);
    outputLogger().debug("Constructing URL for shot %s relative to %s", shot.name, lastComponent(root));
    const KeelstoneContent content(shot, std::nullopt, capturePattern.name, documentName, false);
    const QString rendered = tokenManager.renderTokens(pieces, content);

    // Example: "Day1/ShotA/ShotA_001" splits into three pieces. Dropping the last leaves Day1 and
    // ShotA, giving root/Day1/ShotA. A rendering with no slash, or an empty one, leaves no
    // components, and the shot folder is the root itself.
    QStringList components = rendered.split(QLatin1Char('/'));
    components.removeLast(); // the file name
    QString folder = root;
    for (const QString& component : components) {
        // A rendering that starts with "/" fails here on its empty first piece.
        if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String("..") ||
            component.contains(QChar(u'\0'))) {
            throw ShotFolderError(shot.name, rendered, component);
        }
        // Skipped for a root of "/", which already ends with a slash.
        if (!folder.endsWith(QLatin1Char('/'))) {
            folder += QLatin1Char('/');
        }
        folder += component;
    }
    // The names above cannot lead out; this holds the promise should they change.
    const QString cleaned = QDir::cleanPath(folder);
    const QString inside = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    // The folder may be the root itself, or anything under root followed by a slash, so a sibling
    // such as "/capture2" of "/capture" does not pass.
    if (cleaned != QDir::cleanPath(root) && !cleaned.startsWith(inside)) {
        throw ShotFolderError(shot.name, rendered, components.join(QLatin1Char('/')));
    }
    return QUrl::fromLocalFile(folder);
}

QUrl cachedShotPath(const Shot& shot, Platform::Sql::Database& db,
                    const Quillmark::TokenManager& tokenManager, const std::optional<QUrl>& documentURL) {
    // A stored row is returned as it is, without rendering the pattern again.
    if (const auto cached = ShotURL::find(shot.id, db)) {
        outputLogger().notice("Returning cached path for shot %ld: %s", static_cast<long>(cached->shotlistID),
                              cached->path.toString());
        return cached->path;
    }
    outputLogger().info("Constructing path for shot %ld", static_cast<long>(shot.id.value_or(0)));
    // The same flag chooses the pattern lookup and decides whether the new path is stored.
    const bool readOnly = isReadOnly(db);
    const DocumentSettings settings = DocumentSettings::find(db, documentBaseURL(documentURL));
    const MatchingPattern pattern = capturePattern(db, readOnly);
    const QUrl folder = shotFolderURL(shot, requiredCaptureFolder(settings), pattern, std::nullopt,
                                      tokenManager, documentName(documentURL));
    const bool exists = QFileInfo::exists(folder.toLocalFile());
    // A shot without an id has no key to store the row under, so it is only returned.
    if (!readOnly && shot.id) {
        ShotURL row(*shot.id, folder, exists);
        Platform::Sql::save(db, row);
    }
    return folder;
}

QUrl ListedFolder::url() const {
    return QUrl::fromLocalFile(folderPath(captureFolder) + QLatin1Char('/') + relativePath);
}

std::vector<ListedFolder> shotFolders(const QUrl& captureFolder,
                                      const std::optional<QString>& testFolderName) {
    std::vector<ListedFolder> folders;
    const QString root = folderPath(captureFolder);
    // A capture folder that is missing or is not a folder gives an empty list rather than an
    // error.
    if (!QFileInfo(root).isDir()) {
        return folders;
    }
    std::optional<QString> testName;
    if (testFolderName) {
        // The test name is normalized once here, so each level of the walk compares against the
        // same form.
        testName = testFolderName->normalized(QString::NormalizationForm_C);
    }
    listFolders(root, QString(), testName, folders, captureFolder);
    return folders;
}

} // namespace Keelstone
