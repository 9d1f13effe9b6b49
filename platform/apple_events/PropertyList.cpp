/*
 * Parses an XML property list into nested QVariant values with a streaming reader.
 * readPropertyList checks for the plist root and hands its first child to readValue. readValue
 * dispatches on the element name and recurses through readDictionary and readArray, one depth
 * higher at each level. An unknown element, an unreadable number or date, or a reader error
 * anywhere makes the whole result none, never a partial value.
 */
#include "platform/apple_events/PropertyList.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

namespace Platform {

namespace {

// Depth limit, so that a hostile file cannot exhaust the stack.
constexpr int maximumDepth = 64;

// Declared ahead because readDictionary and readArray call it and it calls them.
std::optional<QVariant> readValue(QXmlStreamReader& reader, int depth);

std::optional<QVariant> readDictionary(QXmlStreamReader& reader, int depth) {
    QVariantMap map;
    // readNextStartElement returns false at the dict's end tag, which ends the loop; every start
    // element inside must be a key followed by its value.
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("key")) {
            return std::nullopt;
        }
        const QString key = reader.readElementText();
        // readElementText leaves the reader on the key's end tag, so the next start element is the
        // value; a key with no value after it fails.
        if (reader.hasError() || !reader.readNextStartElement()) {
            return std::nullopt;
        }
        auto value = readValue(reader, depth + 1);
        if (!value) {
            return std::nullopt;
        }
        // A repeated key replaces the earlier value, so the last one wins.
        map.insert(key, *value);
    }
    return reader.hasError() ? std::nullopt : std::optional<QVariant>(map);
}

std::optional<QVariant> readArray(QXmlStreamReader& reader, int depth) {
    QVariantList list;
    while (reader.readNextStartElement()) {
        auto value = readValue(reader, depth + 1);
        if (!value) {
            return std::nullopt;
        }
        list.append(*value);
    }
    return reader.hasError() ? std::nullopt : std::optional<QVariant>(list);
}

// Reads the element the reader stands on, leaving the reader at its end.
std::optional<QVariant> readValue(QXmlStreamReader& reader, int depth) {
    // The root value has depth 0, so 65 nested levels read; a value at depth 65 fails the whole
    // list.
    if (depth > maximumDepth) {
        return std::nullopt;
    }
    const auto name = reader.name();
    if (name == QLatin1String("dict")) {
        return readDictionary(reader, depth);
    }
    if (name == QLatin1String("array")) {
        return readArray(reader, depth);
    }
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool value = name == QLatin1String("true");
        // Moves to the end tag so the reader rests where this function promises, whether the
        // element was written <true/> or <true></true>.
        reader.skipCurrentElement();
        return QVariant(value);
    }
    if (name == QLatin1String("string")) {
        return QVariant(reader.readElementText());
    }
    if (name == QLatin1String("integer")) {
        bool ok = false;
        // Trimmed because whitespace around the digits would make toLongLong fail.
        const qlonglong value = reader.readElementText().trimmed().toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    if (name == QLatin1String("real")) {
        bool ok = false;
        const double value = reader.readElementText().trimmed().toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    if (name == QLatin1String("date")) {
        const QDateTime value = QDateTime::fromString(reader.readElementText().trimmed(), Qt::ISODate);
        return value.isValid() ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    if (name == QLatin1String("data")) {
        // Decoded in Qt's default lenient mode, so malformed base64 yields some bytes rather than
        // none.
        return QVariant(QByteArray::fromBase64(reader.readElementText().toLatin1()));
    }
    return std::nullopt;
}

} // namespace

std::optional<QVariant> readPropertyList(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("plist")) {
        return std::nullopt;
    }
    // The plist must hold a value; an empty <plist/> gives none.
    if (!reader.readNextStartElement()) {
        return std::nullopt;
    }
    auto value = readValue(reader, 0);
    if (!value || reader.hasError()) {
        return std::nullopt;
    }
    return value;
}

} // namespace Platform
