/*
 * Sets up a test process's surroundings and drives the main event loop for tests.
 * isolateUserFolders points HOME and the XDG folders at subfolders of a fresh temporary root,
 * waitUntil polls a condition while pumping events, and runPosted uses waitUntil to flush what was
 * already queued.
 */
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace Testing {

QString isolateUserFolders() {
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty()) {
        base = "/tmp";
    }
    QByteArray pattern = base + "/tessery-test-XXXXXX";
    // mkdtemp replaces the X's in place and creates the folder owner-only; a test that cannot
    // isolate its folders stops here rather than run against the real ones.
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) {
        std::abort();
    }
    const QString root = QString::fromLocal8Bit(made);
    const auto set = [&root](const char* name, const QString& sub) {
        const QString path = root + QLatin1Char('/') + sub;
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), 0700);
        qputenv(name, QFile::encodeName(path));
    };
    set("HOME", QStringLiteral("home"));
    set("XDG_CONFIG_HOME", QStringLiteral("config"));
    set("XDG_DATA_HOME", QStringLiteral("data"));
    set("XDG_CACHE_HOME", QStringLiteral("cache"));
    set("XDG_STATE_HOME", QStringLiteral("state"));
    set("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    return root;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Handles events for up to 10 ms, then sleeps 1 ms so a condition set by another thread is
        // not polled in a busy loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

bool runPosted(int timeoutMs) {
    const auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
    return waitUntil([&] { return *ran; }, timeoutMs);
}

} // namespace Testing
