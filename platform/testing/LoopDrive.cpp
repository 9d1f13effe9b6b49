/*
 * Sets up loop-mounted test disks. The constructor moves the process into a private mount
 * namespace and checks for mkfs.ext4, recording why not when either fails. make creates an image
 * of the chosen size and formats it. mount loop-mounts the image through the mount program and
 * remembers the point, which the destructor detaches. unmount retries while the disk is busy.
 */
#include "platform/testing/LoopDrive.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <sched.h>
#include <sys/mount.h>

namespace Testing {

namespace {

// True only when the program exits normally with status 0 within 60 seconds; a program that never
// starts also gives false.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

LoopDrives::LoopDrives(QString folder)
    : m_folder(std::move(folder)) {
    // Making every mount private and recursive keeps the loop mounts from propagating out to the
    // parent namespace, and the parent's changes from propagating in.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        m_whyNot = QStringLiteral("no private mount namespace here (it needs CAP_SYS_ADMIN)");
    } else if (QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4"),
                                              {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")})
                   .isEmpty()) {
        m_whyNot = QStringLiteral("mkfs.ext4 is not installed");
    }
}

// MNT_DETACH lets the detach go through even for points still in use.
LoopDrives::~LoopDrives() {
    for (const QString& mountPoint : m_mounted) {
        ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    }
}

bool LoopDrives::make(const QString& name, Format format) {
    const QString image = QDir(m_folder).filePath(name);
    // An existing image is kept whatever format is asked for, so a disk stays the same disk across
    // calls.
    if (QFileInfo::exists(image)) {
        return true;
    }
    QFile file(image);
    const qint64 megabytes = format == Format::xfs ? 300 : 16;
    if (!file.open(QIODevice::WriteOnly) || !file.resize(megabytes * 1024 * 1024)) {
        return false;
    }
    file.close();
    if (format == Format::vfat) {
        return run(QStringLiteral("mkfs.vfat"), {image});
    }
    if (format == Format::xfs) {
        return run(QStringLiteral("mkfs.xfs"), {QStringLiteral("-q"), QStringLiteral("-f"), image});
    }
    return run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image});
}

bool LoopDrives::mounts(Format format) {
    static const char* const names[] = {"ext4", "xfs", "vfat"};
    QFile known(QStringLiteral("/proc/filesystems"));
    if (!known.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray name = names[static_cast<int>(format)];
    for (const QByteArray& line : known.readAll().split('\n')) {
        // A line of /proc/filesystems is a name after a tab, with nodev before it for virtual
        // ones, so the last tab-separated field is the name.
        if (line.trimmed().split('\t').last() == name) {
            return true;
        }
    }
    return false;
}

bool LoopDrives::mount(const QString& name, const QString& mountPoint) {
    if (!QDir().mkpath(mountPoint) ||
        !run(QStringLiteral("mount"),
             {QStringLiteral("-o"), QStringLiteral("loop"), QDir(m_folder).filePath(name), mountPoint})) {
        return false;
    }
    // Each point is recorded once, so the destructor detaches it a single time.
    if (!m_mounted.contains(mountPoint)) {
        m_mounted << mountPoint;
    }
    return true;
}

bool LoopDrives::unmount(const QString& mountPoint) {
    const QByteArray path = QFile::encodeName(mountPoint);
    // A walk that lists a folder of it at this moment holds it for an instant.
    const QDeadlineTimer deadline(10000);
    // Only EBUSY is retried, every 20 ms for up to 10 seconds; any other error fails at once.
    while (::umount(path.constData()) != 0) {
        if (errno != EBUSY || deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
    // Success also needs the point to show no lost+found, so that it is no longer showing the
    // disk.
    return !QFileInfo::exists(mountPoint + QStringLiteral("/lost+found"));
}

} // namespace Testing
