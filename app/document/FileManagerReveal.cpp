#include "app/document/FileManagerReveal.h"

#include "platform/concurrency/MutexLocker.h"
#include "platform/log/Logger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace Tessery {

namespace {

Platform::Mutex overrideMutex;
std::function<void(const QUrl&)> revealOverride GUARDED_BY(overrideMutex);

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("FileManager"));
    return instance;
}

bool showItems(const std::vector<QUrl>& urls) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    QStringList uris;
    for (const QUrl& url : urls) {
        uris << url.toString(QUrl::FullyEncoded);
    }
    message << uris << QString();
    const QDBusMessage reply = bus.call(message, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

void revealInFileManager(const QUrl& url) {
    revealInFileManager(std::vector<QUrl>{url});
}

void revealInFileManager(const std::vector<QUrl>& urls) {
    if (urls.empty()) {
        return;
    }
    {
        const Platform::MutexLocker lock(overrideMutex);
        if (revealOverride) {
            for (const QUrl& url : urls) {
                revealOverride(url);
            }
            return;
        }
    }
    if (showItems(urls)) {
        return;
    }
    QStringList parents;
    for (const QUrl& url : urls) {
        QString path = url.toLocalFile();
        while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
            path.chop(1);
        }
        const QString parent = QFileInfo(path).absolutePath();
        if (!parents.contains(parent)) {
            parents << parent;
        }
    }
    for (const QString& parent : parents) {
        if (!QProcess::startDetached(QStringLiteral("xdg-open"), {parent})) {
            logger().error("Could not open folder %s", parent);
        }
    }
}

ScopedRevealOverride::ScopedRevealOverride(std::function<void(const QUrl&)> reveal) {
    const Platform::MutexLocker lock(overrideMutex);
    m_previous = std::exchange(revealOverride, std::move(reveal));
}

ScopedRevealOverride::~ScopedRevealOverride() {
    const Platform::MutexLocker lock(overrideMutex);
    revealOverride = std::move(m_previous);
}

} // namespace Tessery
