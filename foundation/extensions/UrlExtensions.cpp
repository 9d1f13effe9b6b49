/*
 * Reads and rebuilds the last path component of a URL and builds percent-encoded query strings.
 * lastPathComponent and withLastPathComponent trim trailing slashes in the same way, so the
 * component one reads is the one the other replaces. extensionDot decides where a file name ends
 * and its extension begins for every function here. The counter, extension and component
 * replacements each build a new component from the old one and pass it to withLastPathComponent.
 * The query builders encode each key and value, and appendingQueryParameters joins the result with
 * any query the URL already has.
 */
#include "foundation/extensions/UrlExtensions.h"

#include "foundation/extensions/StringExtensions.h"

#include <QStringList>

namespace TessExtensions {

namespace {

// Trailing slashes are dropped, but a lone "/" is kept because of the size check: "/a/b/" gives
// "b" and "/" gives "". A path with no slash, such as "file.txt", comes back whole.
QString lastPathComponent(const QUrl& url) {
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// The URL with its last path component replaced (trailing slashes dropped).
QUrl withLastPathComponent(const QUrl& url, const QString& component) {
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    // With no slash, slash is -1 and left(0) is empty, so the component replaces the whole path.
    // For "/a/b.txt", slash is 2 and the result is "/a/" plus the component. A trailing slash is
    // not restored, so "/a/b/" becomes "/a/new".
    const qsizetype slash = path.lastIndexOf(u'/');
    QUrl result = url;
    result.setPath(path.left(slash + 1) + component);
    return result;
}

// A file name's extension: after the last ".", unless that dot starts or ends the name
// (".hidden" and "name." have none).
qsizetype extensionDot(const QString& component) {
    const qsizetype dot = component.lastIndexOf(u'.');
    // For "a.tar.gz", dot is 5 and the extension is "gz". For ".hidden", dot is 0, and for
    // "name.", dot is size - 1, so both give -1.
    return dot <= 0 || dot == component.size() - 1 ? -1 : dot;
}

// Gives an empty string when there is no extension, and every caller checks isEmpty before
// appending one.
QString componentExtension(const QString& component) {
    const qsizetype dot = extensionDot(component);
    return dot < 0 ? QString() : component.mid(dot + 1);
}

QString encoded(const QString& text) {
    // The percent-encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// "Shot.CR3" gives "Shot". ".hidden" and "name." have no extension dot, so they are returned
// whole.
QString filename(const QUrl& url) {
    const QString last = lastPathComponent(url);
    const qsizetype dot = extensionDot(last);
    return dot < 0 ? last : last.left(dot);
}

QUrl incrementingCounter(const QUrl& url, std::int64_t start, std::int64_t step, const QString& format,
                         const QString& delimiter) {
    // The extension is taken before the counter runs and put back afterwards, so only the stem
    // passes through the text operation. A name without an extension gets none added.
    const QString extension = componentExtension(lastPathComponent(url));
    QString name = incrementingCounter(filename(url), start, step, format, delimiter);
    if (!extension.isEmpty()) {
        name = appendingPathExtension(name, extension);
    }
    return withLastPathComponent(url, name);
}

void incrementCounter(QUrl& url, std::int64_t start, std::int64_t step, const QString& format,
                      const QString& delimiter) {
    // The in-place forms just assign the result of the copying forms.
    url = incrementingCounter(url, start, step, format, delimiter);
}

// An empty extension removes the old one, so "/a/Shot.CR3" with "" becomes "/a/Shot".
QUrl replacingPathExtension(const QUrl& url, const QString& extension) {
    QString name = filename(url);
    if (!extension.isEmpty()) {
        name = appendingPathExtension(name, extension);
    }
    return withLastPathComponent(url, name);
}

void replacePathExtension(QUrl& url, const QString& extension) {
    url = replacingPathExtension(url, extension);
}

QUrl replacingLastPathComponent(const QUrl& url, const QString& name, bool preserveExtension) {
    const QString extension = componentExtension(lastPathComponent(url));
    QString component = name;
    // If preserveExtension is false, or the old name had no extension, `name` is used as given.
    if (preserveExtension && !extension.isEmpty()) {
        component = appendingPathExtension(component, extension);
    }
    return withLastPathComponent(url, component);
}

void replaceLastPathComponent(QUrl& url, const QString& name, bool preserveExtension) {
    url = replacingLastPathComponent(url, name, preserveExtension);
}

QString queryParameters(const QMap<QString, QString>& parameters) {
    QStringList pairs;
    // QMap iterates in key order, so the pairs come out sorted by key. An empty map gives no
    // pairs.
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        pairs.append(encoded(it.key()) + u'=' + encoded(it.value()));
    }
    return pairs.join(u'&');
}

QString queryParameters(const QVariantMap& parameters) {
    QMap<QString, QString> texts;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        // QVariant::toString gives an empty string for values it cannot turn into text, so such a
        // key is written as "key=".
        texts.insert(it.key(), it.value().toString());
    }
    return queryParameters(texts);
}

QUrl appendingQueryParameters(const QUrl& url, const QMap<QString, QString>& parameters) {
    // Non-null even when empty, so the URL keeps an empty query.
    QString added = queryParameters(parameters);
    if (added.isNull()) {
        added = QStringLiteral("");
    }
    QUrl result = url;
    // The query is read fully encoded, so its existing escapes survive being set again in
    // StrictMode.
    const QString existing = url.query(QUrl::FullyEncoded);
    // With no query yet, the new pairs become the whole query; an empty added string still sets an
    // empty query.
    if (existing.isEmpty()) {
        result.setQuery(added, QUrl::StrictMode);
    } else {
        // An empty addition keeps the existing query as it is instead of adding a trailing "&".
        // For example, "?a=1" plus {b: 2} gives "?a=1&b=2".
        result.setQuery(added.isEmpty() ? existing : existing + u'&' + added, QUrl::StrictMode);
    }
    return result;
}

} // namespace TessExtensions
