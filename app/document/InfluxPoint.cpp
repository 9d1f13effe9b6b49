/*
 * Keeps a point's measurement, tags and fields in the order they were added and renders them as
 * one line of the line protocol. addTag and addField only append, so a repeated key appears twice;
 * lineProtocol sorts a copy of the tags and escapes every piece.
 */
#include "app/document/InfluxPoint.h"

#include <QStringList>
#include <algorithm>

namespace Tessery {

namespace {

QString escaped(QString text, const QString& special) {
    QString result;
    result.reserve(text.size());
    for (const QChar character : text) {
        if (special.contains(character)) {
            result += QLatin1Char('\\');
        }
        // A line end would end the point; the protocol has no escape for it.
        if (character == QLatin1Char('\n') || character == QLatin1Char('\r')) {
            result += QLatin1Char(' ');
            continue;
        }
        result += character;
    }
    return result;
}

QString fieldValue(const InfluxPoint::FieldValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return QString::number(*integer) + QLatin1Char('i');
    }
    QString text = std::get<QString>(value);
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled in turn.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

InfluxPoint& InfluxPoint::addTag(const QString& key, const QString& value) {
    m_tags.emplace_back(key, value);
    return *this;
}

InfluxPoint& InfluxPoint::addField(const QString& key, FieldValue value) {
    m_fields.emplace_back(key, std::move(value));
    return *this;
}

QByteArray InfluxPoint::lineProtocol() const {
    QString line = escaped(m_measurement, QStringLiteral(", "));
    auto tags = m_tags;
    // stable_sort keeps tags with equal keys in the order they were added.
    std::stable_sort(tags.begin(), tags.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, value] : tags) {
        // A tag with an empty key or an empty value is dropped from the line.
        if (key.isEmpty() || value.isEmpty()) {
            continue;
        }
        line += QLatin1Char(',') + escaped(key, QStringLiteral(",= ")) + QLatin1Char('=') +
                escaped(value, QStringLiteral(",= "));
    }
    QStringList fields;
    for (const auto& [key, value] : m_fields) {
        fields << escaped(key, QStringLiteral(",= ")) + QLatin1Char('=') + fieldValue(value);
    }
    line += QLatin1Char(' ') + fields.join(QLatin1Char(','));
    return line.toUtf8();
}

} // namespace Tessery
