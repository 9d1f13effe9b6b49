#include "app/document/WorkingCopy.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"

#include <QDir>
#include <QFileInfo>

namespace Tessery {

namespace {

// The path with symbolic links resolved as far as it exists, cut into its components.
QStringList canonicalComponents(const QString& path) {
    QString resolved = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString tail;
    // Resolve the longest part that exists; a file not yet written keeps its name.
    while (!resolved.isEmpty() && !QFileInfo::exists(resolved) && resolved != QStringLiteral("/")) {
        const qsizetype slash = resolved.lastIndexOf(QLatin1Char('/'));
        tail = resolved.mid(slash) + tail;
        resolved = slash <= 0 ? QStringLiteral("/") : resolved.left(slash);
    }
    const QString canonical = QFileInfo(resolved).canonicalFilePath();
    return ((canonical.isEmpty() ? resolved : canonical) + tail).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Whether the file lies in a folder working copies may live in.
bool isWorkingCopy(const QUrl& url) {
    const QStringList file = canonicalComponents(url.toLocalFile());
    for (const QString& folder : WorkingCopy::candidateFolders()) {
        const QStringList copies = canonicalComponents(folder);
        if (file.size() > copies.size() && file.mid(0, copies.size()) == copies) {
            return true;
        }
    }
    return false;
}

} // namespace

std::shared_future<void> SessionWorker::updateDatabaseURL(const std::optional<QUrl>& url,
                                                          CacheRebuild rebuild) {
    std::promise<void> none;
    none.set_value();
    if (!url || !url->isLocalFile() || isWorkingCopy(*url)) {
        logger().error("Refusing to update database URL, it appears to be a temp file.");
        return none.get_future().share();
    }
    if (url == databaseURL()) {
        logger().notice("Database URL is unchanged, skipping cache regeneration.");
        return none.get_future().share();
    }
    logger().notice("Database URL has changed, rebuilding shot location cache.");
    setDatabaseURL(url);
    if (rebuild == CacheRebuild::byCaller) {
        return none.get_future().share();
    }
    // The walk of the shot folders and the write do not hold up the window.
    return m_monitor->shotLocations().rebuildShotLocationCache([](const std::exception& error) {
        logger().error("Failed to rebuild shot location cache: %s", Platform::describe(error));
    });
}

} // namespace Tessery
