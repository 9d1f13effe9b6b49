#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace Platform {

// One release offered by the update feed.
struct UpdateItem {
    QString version;
    QDate date;
    QString notes;
    // The page the user downloads the release from; never fetched by the updater.
    QUrl downloadURL;

    friend bool operator==(const UpdateItem&, const UpdateItem&) = default;
};

// Our feed format, one <release> per version:
//   <updates>
//     <release>
//       <version>1.2.0</version> <date>2026-05-01</date>
//       <notes>What changed.</notes> <download>https://…</download>
//     </release>
//   </updates>
// Throws UpdateError (malformedFeed) for text that is not such a feed: not XML,
// another root, a release without a version or with one isAcceptedVersion() refuses,
// or a date or download address that
// does not read (the download address must be HTTPS, or loopback HTTP where
// `allowLoopbackHTTP`).
std::vector<UpdateItem> parseUpdateFeed(const QByteArray& xml, bool allowLoopbackHTTP = false);

// The newest release that is newer than `currentVersion`, or none.
std::optional<UpdateItem> newestUpdate(const std::vector<UpdateItem>& items, const QString& currentVersion);

// Whether the updater may read from or send the user to `url`: HTTPS with a host,
// or, where `allowLoopbackHTTP`, HTTP to 127.0.0.1, ::1 or localhost.
bool isAllowedUpdateURL(const QUrl& url, bool allowLoopbackHTTP);

} // namespace Platform
