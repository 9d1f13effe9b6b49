#include "app/live/LiveEventPlan.h"

#include "app/live/LivePaths.h"
#include "platform/uti/TypeIdentifiers.h"
#include "session_core/indexing/CaptureFolderFilter.h"

namespace Tessery {

namespace {

using Driftwatch::StreamEventFlag;
using Kind = LiveEventPlan::Kind;

bool isSettingsFile(const QString& path) {
    return path.endsWith(QStringLiteral(".cos"), Qt::CaseInsensitive);
}

// What a file event writes, by the first of its flags that tells.
Kind fileKind(StreamEventFlag flags, const QString& path) {
    if (flags.contains(StreamEventFlag::itemRemoved)) {
        return Kind::remove;
    }
    if (flags.contains(StreamEventFlag::itemCreated)) {
        // A settings file written before the watch of its new folder was in place is
        // reported by that folder's scan as created, complete, and never as modified.
        return isSettingsFile(path) ? Kind::addWithSettingsMetadata : Kind::add;
    }
    if (flags.contains(StreamEventFlag::itemRenamed)) {
        return Kind::rename;
    }
    if (flags.contains(StreamEventFlag::itemModified)) {
        return Kind::metadata;
    }
    return Kind::none;
}

Kind kindOf(const Driftwatch::FSEvent& event, const QString& path, const LiveEventScope& scope) {
    const StreamEventFlag flags = event.event;
    if (flags.contains(StreamEventFlag::rootChanged)) {
        QString folder = path;
        if (!folder.endsWith(QLatin1Char('/'))) {
            folder += QLatin1Char('/');
        }
        if (folder == scope.captureFolderPath) {
            return Kind::folderLost;
        }
    }
    // Before the name is looked at: the folder whose events were lost may have any name.
    if (flags.contains(StreamEventFlag::mustScanSubDirs)) {
        return Kind::rescan;
    }
    if (Keelstone::CaptureFolderFilter::isTemporary(lastComponent(event.url))) {
        return Kind::skip;
    }
    if (flags.contains(StreamEventFlag::itemIsDir)) {
        return Kind::shotFolder;
    }
    if (!scope.shotlistUpdates || !flags.contains(StreamEventFlag::itemIsFile)) {
        return Kind::none;
    }
    return fileKind(flags, path);
}

} // namespace

LiveEventPlan LiveEventPlan::of(const Driftwatch::FSEvent& event, const LiveEventScope& scope) {
    const QString path = event.url.toLocalFile();
    LiveEventPlan plan;
    plan.kind = kindOf(event, path, scope);
    switch (plan.kind) {
    case Kind::skip:
    case Kind::folderLost:
    case Kind::shotFolder:
    case Kind::reconcile:
        return plan;
    case Kind::rescan:
        plan.settlesRescan = true;
        return plan;
    case Kind::add:
    case Kind::addWithSettingsMetadata:
    case Kind::remove:
    case Kind::rename:
    case Kind::metadata:
    case Kind::none:
        break;
    }
    const bool raw = Platform::isRawImage(path);
    const bool settings = !raw && isSettingsFile(path);
    // A settings file tells of <folder>/<RAW name> from <folder>/CaptureOne/Settings…/.
    const std::optional<QString> rawFile = raw        ? std::optional(path)
                                           : settings ? std::optional(settingsFileTarget(path))
                                                      : std::nullopt;
    // Each event of a RAW file waits as that file until handled, whether it writes or not.
    if (rawFile || path.endsWith(QStringLiteral(".xmp"), Qt::CaseInsensitive)) {
        plan.waitingFileKey = withoutExtension(rawFile.value_or(path));
    }
    // What writes nothing reads nothing and settles nothing: a catch-up still writes it.
    if (plan.kind == Kind::none) {
        return plan;
    }
    const QString relative = relativePath(scope.captureFolderPath, event.url);
    if (plan.kind != Kind::metadata) {
        plan.settlesExistence = relative;
    }
    // A removed file reads nothing; the other writes read the file's metadata, the RAW
    // file's for its settings file.
    if (plan.kind == Kind::remove) {
        return plan;
    }
    plan.settlesMetadata =
        settings ? relativePath(scope.captureFolderPath, QUrl::fromLocalFile(*rawFile)) : relative;
    plan.valuesRead = path;
    plan.sidecarsRead = rawFile;
    return plan;
}

} // namespace Tessery
