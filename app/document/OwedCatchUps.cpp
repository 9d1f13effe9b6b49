#include "app/document/OwedCatchUps.h"

#include "app/document/ShotlistFile.h"
#include "app/live/StorageCoordinator.h"
#include "platform/log/Logger.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace Tessery::OwedCatchUps {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("OwedCatchUps"));
    return instance;
}

QString pathFor(const QUuid& document) {
    return QDir(folder()).filePath(ShotlistFile::canonicalText(document));
}

} // namespace

QString folder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state)) {
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    }
    return QDir(state).filePath(QStringLiteral("Tessery/Catch-ups"));
}

std::optional<QDateTime> since(const QUuid& document) {
    QFile file(pathFor(document));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QDateTime moment =
        QDateTime::fromString(QString::fromUtf8(file.read(64)).trimmed(), Qt::ISODateWithMs);
    if (!moment.isValid()) {
        logger().error("Ignoring the unreadable catch-up moment kept for %s", file.fileName());
        return std::nullopt;
    }
    return moment;
}

void keep(const QUuid& document, const QDateTime& moment) {
    const QString path = pathFor(document);
    QSaveFile file(path);
    const bool kept = QDir().mkpath(folder()) && file.open(QIODevice::WriteOnly) &&
                      file.write(moment.toUTC().toString(Qt::ISODateWithMs).toUtf8()) > 0 && file.commit();
    if (!kept) {
        logger().error("Could not keep the catch-up moment of %s: %s", path, file.errorString());
    }
}

QDateTime owedBy(const StorageCoordinator* watcher, const QDateTime& now) {
    QDateTime owed = now;
    if (watcher != nullptr) {
        const auto earlier = [&owed](const std::optional<QDateTime>& moment) {
            if (moment) {
                owed = std::min(owed, *moment);
            }
        };
        if (const std::optional<CatchUpRequest> unfinished = watcher->unfinishedCatchUp()) {
            earlier(unfinished->since ? *unfinished->since : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
        }
        earlier(watcher->watchEnded());
        earlier(watcher->unwrittenSince());
    }
    return owed.addSecs(-1);
}

} // namespace Tessery::OwedCatchUps
