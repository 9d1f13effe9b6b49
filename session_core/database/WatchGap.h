#pragma once

#include "platform/sql/Database.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

namespace Keelstone {

// A gap in the watching of a capture folder: since when the files there may have
// changed unseen (its watch ended while monitoring went off, the document's capture
// folder changed, or its disk went away). The next watch of that folder that updates
// the shotlist catches up from that moment. Rows of table watchGap, one per folder,
// kept with the document so that a gap outlives closing it.
struct WatchGap {
    static inline const QString databaseTableName = QStringLiteral("watchGap");

    // The key of `folder`: its local path without a trailing "/".
    static QString folderKey(const QUrl& folder);
    // The moment a stored moment that cannot be read stands for: the beginning, so that
    // the catch-up reads everything again rather than nothing.
    static QDateTime beginning();

    // Notes that the watch of `folder` ended at `since`; an earlier moment noted before
    // stays.
    static void note(Platform::Sql::Database& db, const QUrl& folder, const QDateTime& since);
    // Since when `folder` is owed a catch-up; none when it is not. A moment stored in a
    // form that cannot be read (another tool, a damaged file) is beginning().
    static std::optional<QDateTime> find(Platform::Sql::Database& db, const QUrl& folder);
    // A catch-up of `folder` from `since` recorded everything: the gap that began then
    // or later is closed. An earlier one noted meanwhile stays.
    static void close(Platform::Sql::Database& db, const QUrl& folder, const QDateTime& since);
};

} // namespace Keelstone
