/*
 * Keeps absolute paths under one defaults key, newest first and capped at maximumCount when noted;
 * reading leaves out entries that are no longer files.
 */
#include "platform/documents/RecentDocuments.h"

#include "platform/defaults/UserDefaults.h"

#include <QFileInfo>

namespace Platform {

QStringList RecentDocuments::paths() const {
    QStringList result;
    for (const QString& path : m_defaults->value(defaultsKey).toStringList()) {
        if (QFileInfo(path).isFile()) {
            result << path;
        }
    }
    return result;
}

void RecentDocuments::note(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList stored = m_defaults->value(defaultsKey).toStringList();
    // Removing first makes a repeated path move to the front rather than appear twice.
    stored.removeAll(absolute);
    stored.prepend(absolute);
    while (stored.size() > maximumCount) {
        stored.removeLast();
    }
    m_defaults->setValue(defaultsKey, stored);
}

void RecentDocuments::clear() {
    m_defaults->remove(defaultsKey);
}

} // namespace Platform
