/*
 * Reads the updater's XML feed into UpdateItems and picks the newest release above the running
 * version. parseUpdateFeed refuses non-XML, documents nested too deep and other roots, then checks
 * each <release> in turn. The first bad release throws a malformedFeed UpdateError, so it rejects
 * the whole feed. isAllowedUpdateURL gates the download addresses here and the feed address in
 * fetchFeed.
 */
#include "platform/updates/UpdateFeed.h"

#include "platform/core/XMLNesting.h"
#include "platform/updates/UpdateError.h"
#include "platform/updates/UpdateVersion.h"

#include <QStringList>
#include <algorithm>
#include <pugixml.hpp>

namespace Platform {

namespace {

QString childText(const pugi::xml_node& node, const char* name) {
    // pugixml gives "" for a missing child, so an absent element reads as empty text after
    // trimming.
    return QString::fromUtf8(node.child(name).text().get()).trimmed();
}

[[noreturn]] void malformed(const QString& detail) {
    throw UpdateError(UpdateError::Kind::malformedFeed, detail);
}

} // namespace

bool isAllowedUpdateURL(const QUrl& url, bool allowLoopbackHTTP) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    // Any scheme other than https and http is refused, and http is refused unless loopback is
    // allowed.
    if (scheme != QLatin1String("http") || !allowLoopbackHTTP) {
        return false;
    }
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost") || host == QLatin1String("::1")) {
        return true;
    }
    // 127.0.0.0/8, written as four decimal numbers.
    const QStringList octets = host.split(u'.');
    if (octets.size() != 4 || octets.front() != QLatin1String("127")) {
        return false;
    }
    return std::all_of(octets.begin(), octets.end(), [](const QString& octet) {
        bool ok = false;
        const int value = octet.toInt(&ok);
        return ok && value >= 0 && value <= 255;
    });
}

std::vector<UpdateItem> parseUpdateFeed(const QByteArray& xml, bool allowLoopbackHTTP) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.constData(), std::size_t(xml.size()),
                                                               pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        malformed(QStringLiteral("Not XML: %1 at offset %2.")
                      .arg(QString::fromUtf8(parsed.description()))
                      .arg(qlonglong(parsed.offset)));
    }
    if (isNestedDeeperThan(document, maximumXMLNesting)) {
        malformed(QStringLiteral("Elements are nested more than %1 levels deep.").arg(maximumXMLNesting));
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "updates") {
        malformed(QStringLiteral("The document is not an update feed."));
    }
    std::vector<UpdateItem> items;
    // Only direct <release> children of the root are read; other elements are ignored, and a feed
    // with none gives an empty list.
    for (const pugi::xml_node release : root.children("release")) {
        UpdateItem item;
        item.version = childText(release, "version");
        if (item.version.isEmpty()) {
            malformed(QStringLiteral("A release has no version."));
        }
        if (!isAcceptedVersion(item.version)) {
            // The text itself stays out of the message: it is what could not be trusted.
            malformed(QStringLiteral("A release's version is not a version number."));
        }
        const QString date = childText(release, "date");
        item.date = QDate::fromString(date, Qt::ISODate);
        // An absent date leaves item.date null and is accepted; only text that is present but not
        // an ISO date, such as "2026-13-01", throws.
        if (!date.isEmpty() && !item.date.isValid()) {
            // As with the version, the untrusted text stays out of the message and the log.
            malformed(QStringLiteral("The release date of version %1 is not a date.").arg(item.version));
        }
        item.notes = childText(release, "notes");
        // Strict parsing turns malformed text into an invalid URL, which isAllowedUpdateURL
        // refuses; an absent download element fails too, having no host.
        item.downloadURL = QUrl(childText(release, "download"), QUrl::StrictMode);
        if (!isAllowedUpdateURL(item.downloadURL, allowLoopbackHTTP)) {
            malformed(QStringLiteral("The download address of version %1 is not a secure web address.")
                          .arg(item.version));
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<UpdateItem> newestUpdate(const std::vector<UpdateItem>& items, const QString& currentVersion) {
    std::optional<UpdateItem> newest;
    for (const UpdateItem& item : items) {
        // Only strictly greater versions replace the pick, so the first of equal versions is kept;
        // with current 1.2 and items 1.3, 1.10 and 1.2.0, the result is 1.10.
        if (compareVersions(item.version, currentVersion) > 0 &&
            (!newest || compareVersions(item.version, newest->version) > 0)) {
            newest = item;
        }
    }
    return newest;
}

} // namespace Platform
