#include "app/document/FileManagerReveal.h"

#include "platform/concurrency/MutexLocker.h"
#include "platform/concurrency/SerialQueue.h"
#include "platform/log/Logger.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Tessery {

namespace {

Platform::Mutex overrideMutex;
std::function<void(const QUrl&)> revealOverride GUARDED_BY(overrideMutex);

// How long the file manager may take before its folders are opened the plain way.
constexpr int fileManagerTimeout = 5000;

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("FileManager"));
    return instance;
}

// The thread that reaches the session bus and starts the desktop's opener: neither may
// hold up the caller, which is mostly the main thread.
Platform::SerialQueue& revealQueue() {
    // The log outlives the queue, whose last tasks may still log as the process ends.
    logger();
    static Platform::SerialQueue queue(QStringLiteral("FileManager"));
    return queue;
}

// Starts the desktop's opener on `folder` without waiting for it. posix_spawn does not
// copy the process as fork does; the shell starts the opener in the background and ends
// at once, so nothing of ours waits for the opener or is left to reap it. The folder is
// the shell's argument, never part of its script.
void openFolder(const QString& folder) {
    QByteArray shell("/bin/sh");
    QByteArray option("-c");
    QByteArray script("command -v xdg-open >/dev/null 2>&1 || exit 127\n"
                      "xdg-open \"$1\" </dev/null >/dev/null 2>&1 &");
    QByteArray name("xdg-open");
    QByteArray path = QFile::encodeName(folder);
    char* arguments[] = {shell.data(), option.data(), script.data(), name.data(), path.data(), nullptr};
    pid_t child = 0;
    int status = 0;
    if (::posix_spawn(&child, shell.constData(), nullptr, nullptr, arguments, environ) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        logger().error("Could not open folder %s", folder);
    }
}

void openFolders(const std::vector<QUrl>& urls) {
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
        openFolder(parent);
    }
}

// On the reveal thread: asks the file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems) without waiting for its answer. The answer
// is taken on the main thread's event loop; a failure, or none in time, opens the
// folders instead.
void showItems(const std::vector<QUrl>& urls) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QCoreApplication* application = QCoreApplication::instance();
    if (!bus.isConnected() || application == nullptr) {
        openFolders(urls);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    QStringList uris;
    for (const QUrl& url : urls) {
        uris << url.toString(QUrl::FullyEncoded);
    }
    message << uris << QString();
    const QDBusPendingCall call = bus.asyncCall(message, fileManagerTimeout);
    QMetaObject::invokeMethod(
        application,
        [call, urls] {
            auto* watcher = new QDBusPendingCallWatcher(call, QCoreApplication::instance());
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                             [urls](QDBusPendingCallWatcher* answered) {
                                 if (answered->isError()) {
                                     revealQueue().async([urls] { openFolders(urls); });
                                 }
                                 answered->deleteLater();
                             });
        },
        Qt::QueuedConnection);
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
    revealQueue().async([urls] { showItems(urls); });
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
