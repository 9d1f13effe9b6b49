#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <unistd.h>

namespace DefaultsTesting {

// What the file at `path` holds; empty when it cannot be read.
inline QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another process writing the settings file at `path` holds its lock file, as QSettings
// writes it: a live process id with that process's program name. False when the lock
// file cannot be written.
inline bool holdLockOf(const QString& path) {
    QFile lock(path + QStringLiteral(".lock"));
    if (!lock.open(QIODevice::WriteOnly)) {
        return false;
    }
    lock.write(QByteArray::number(qint64(getpid())) + '\n' +
               QFile::encodeName(QCoreApplication::applicationFilePath()) + "\n\n");
    return true;
}

} // namespace DefaultsTesting
