#pragma once

#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <cstdint>

namespace TessExtensions {

// The last path component without its extension.
QString filename(const QUrl& url);

// The same folder, the file name (without extension) passed through the text operation
// incrementingCounter, and the old extension: "Shot.CR3" → "Shot 1.CR3". Nothing on disk is looked at.
QUrl incrementingCounter(const QUrl& url, std::int64_t start = 1, std::int64_t step = 1,
                         const QString& format = QStringLiteral("%01d"),
                         const QString& delimiter = QStringLiteral(" "));
void incrementCounter(QUrl& url, std::int64_t start = 1, std::int64_t step = 1,
                      const QString& format = QStringLiteral("%01d"),
                      const QString& delimiter = QStringLiteral(" "));

QUrl replacingPathExtension(const QUrl& url, const QString& extension);
void replacePathExtension(QUrl& url, const QString& extension);

// The same folder with the last component replaced by `name`, followed by the old extension when
// `preserveExtension` is set.
QUrl replacingLastPathComponent(const QUrl& url, const QString& name, bool preserveExtension);
void replaceLastPathComponent(QUrl& url, const QString& name, bool preserveExtension);

// "key=value" pairs joined by "&", keys and values percent-encoded as query components (everything
// but letters, digits and "-._~", so "&", "=", "+", "?" and "#" cannot change the query's shape).
QString queryParameters(const QMap<QString, QString>& parameters);
// Values by their text form.
QString queryParameters(const QVariantMap& parameters);

// The URL with the parameters added to its query ("?" and the pairs; "&" and the pairs when it
// already has a query). An empty map still gives the URL with an empty query ("…?").
QUrl appendingQueryParameters(const QUrl& url, const QMap<QString, QString>& parameters);

} // namespace TessExtensions
