/*
 * Converts between a QVariant tree of scalars, lists and string-keyed maps and its JSON or XML
 * property list bytes, and reads and writes whole files for them. Encoders walk the tree with
 * toJson or writePlistValue and throw EncodingError for anything the format cannot hold. Decoders
 * parse into the same tree shape through fromJson or PlistReader and throw DecodingError. Bytes
 * become base64 text in JSON and data elements in property lists, and dates become UTC ISO 8601
 * text. The Detail helpers and Codable specialisations turn tree nodes back into integers, byte
 * arrays and dates, accepting either format's representation.
 */
#include "foundation/extensions/Coding.h"

#include "foundation/extensions/TextDecoding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace TessExtensions {

namespace {

// An invalid variant has no meta type name, so it is reported as null.
QString typeName(const QVariant& value) {
    if (!value.isValid()) {
        return QStringLiteral("null");
    }
    return QString::fromLatin1(value.metaType().name());
}

QString isoDate(const QDateTime& date) {
    return date.toUTC().toString(Qt::ISODateWithMs);
}

// JSON dates are written with milliseconds and property list dates without, so the millisecond
// form is tried first and the plain form is the fallback.
QDateTime parseIsoDate(const QString& text) {
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid()) {
        date = QDateTime::fromString(text, Qt::ISODate);
    }
    return date;
}

// Every integer width counts, signed or unsigned; callers read them through toLongLong.
bool isInteger(int type) {
    return type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
           type == QMetaType::ULongLong || type == QMetaType::Long || type == QMetaType::ULong ||
           type == QMetaType::Short || type == QMetaType::UShort;
}

// JSON.

QJsonValue toJson(const QVariant& tree) {
    // Both an invalid variant and a null one of any type become JSON null.
    if (!tree.isValid() || tree.isNull()) {
        return QJsonValue(QJsonValue::Null);
    }
    const int type = tree.metaType().id();
    switch (type) {
    case QMetaType::Bool:
        return tree.toBool();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = tree.toDouble();
        // JSON has no literal for NaN or infinity, so such numbers throw instead of being written.
        if (!std::isfinite(value)) {
            throw EncodingError(QStringLiteral("The number %1 cannot be written as JSON.").arg(value));
        }
        return value;
    }
    case QMetaType::QString:
        return tree.toString();
    case QMetaType::QByteArray:
        // JSON has no binary type; Codable<QByteArray>::decode turns this base64 text back into
        // bytes.
        return QString::fromLatin1(tree.toByteArray().toBase64());
    case QMetaType::QDateTime:
        return isoDate(tree.toDateTime());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : tree.toList()) {
            array.append(toJson(element));
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = tree.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            object.insert(it.key(), toJson(it.value()));
        }
        return object;
    }
    default:
        if (isInteger(type)) {
            return tree.toLongLong();
        }
        throw EncodingError(
            QStringLiteral("A value of type %1 cannot be written as JSON.").arg(typeName(tree)));
    }
}

// Null and undefined both decode to an invalid QVariant, the value toJson writes as null.
QVariant fromJson(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        // Whole numbers within 64 bits come back as integers, so integer types decode exactly.
        return value.toVariant();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& element : value.toArray()) {
            list.append(fromJson(element));
        }
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            map.insert(it.key(), fromJson(it.value()));
        }
        return map;
    }
    }
    return {};
}

// Property lists.

void writePlistValue(QXmlStreamWriter& xml, const QVariant& tree) {
    // Property lists have no null element, so a null anywhere in the tree aborts encoding.
    if (!tree.isValid() || tree.isNull()) {
        throw EncodingError(QStringLiteral("A property list cannot hold a null value."));
    }
    const int type = tree.metaType().id();
    switch (type) {
    case QMetaType::Bool:
        xml.writeEmptyElement(tree.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = tree.toDouble();
        QString text;
        // Non-finite reals are written as nan, +infinity and -infinity, words that readScalar
        // accepts back.
        if (std::isnan(value)) {
            text = QStringLiteral("nan");
        } else if (std::isinf(value)) {
            text = value > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
        } else {
            // Seventeen significant digits are enough to round-trip any double exactly.
            text = QString::number(value, 'g', 17);
        }
        xml.writeTextElement(QStringLiteral("real"), text);
        return;
    }
    case QMetaType::QString:
        xml.writeTextElement(QStringLiteral("string"), tree.toString());
        return;
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(tree.toByteArray().toBase64()));
        return;
    case QMetaType::QDateTime:
        // Unlike the JSON form, the date is written without milliseconds.
        xml.writeTextElement(QStringLiteral("date"), tree.toDateTime().toUTC().toString(Qt::ISODate));
        return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList list = tree.toList();
        // An empty container is written as one self-closing element, which the reader takes as an
        // empty array or dict.
        if (list.isEmpty()) {
            xml.writeEmptyElement(QStringLiteral("array"));
            return;
        }
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant& element : list) {
            writePlistValue(xml, element);
        }
        xml.writeEndElement();
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = tree.toMap();
        if (map.isEmpty()) {
            xml.writeEmptyElement(QStringLiteral("dict"));
            return;
        }
        xml.writeStartElement(QStringLiteral("dict"));
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // Each entry is a key element followed directly by its value element, in the map's
            // sorted key order.
            xml.writeTextElement(QStringLiteral("key"), it.key());
            writePlistValue(xml, it.value());
        }
        xml.writeEndElement();
        return;
    }
    default:
        if (isInteger(type)) {
            xml.writeTextElement(QStringLiteral("integer"), QString::number(tree.toLongLong()));
            return;
        }
        throw EncodingError(
            QStringLiteral("A value of type %1 cannot be written to a property list.").arg(typeName(tree)));
    }
}

// No property list the application reads nests its containers anywhere near this deep. The
// reader descends one call per level and the decoded tree is freed one call per level, so a
// hostile file beyond it is refused rather than left to exhaust the thread's stack.
constexpr int maximumPlistNesting = 256;

// Pull parser for XML property lists: read expects a plist root holding one value, and readValue
// dispatches on each element's name, recursing through dicts and arrays while Level tracks the
// nesting depth.
class PlistReader {
public:
    explicit PlistReader(const QByteArray& data)
        : m_xml(data) {}

    QVariant read() {
        if (!nextElement() || m_xml.name() != u"plist") {
            fail(QStringLiteral("no plist element"));
        }
        if (!nextElement()) {
            fail(QStringLiteral("an empty plist element"));
        }
        return readValue();
    }

private:
    // Prefers the XML parser's own error message when there is one, and always adds the current
    // line.
    [[noreturn]] void fail(const QString& what) {
        throw DecodingError(QStringLiteral("The data is not a valid property list (%1, line %2).")
                                .arg(m_xml.hasError() ? m_xml.errorString() : what)
                                .arg(m_xml.lineNumber()));
    }

    // Moves to the next start element; false at an end element or the end of the document.
    bool nextElement() {
        // Tokens other than elements and text are skipped, as is whitespace-only text, so the DTD
        // and indentation pass while any other text fails.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                return true;
            }
            // Returning false consumes the end element, which is how readDict and readArray learn
            // that their container has closed.
            if (token == QXmlStreamReader::EndElement) {
                return false;
            }
            if (token == QXmlStreamReader::Characters && !m_xml.isWhitespace()) {
                fail(QStringLiteral("unexpected text"));
            }
        }
        // atEnd is also true after a parse error, so a malformed document is told apart from a
        // clean end here.
        if (m_xml.hasError()) {
            fail({});
        }
        return false;
    }

    QString text() {
        // Reads through the element's end tag; a child element inside fails instead of being
        // skipped.
        const QString value = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError()) {
            fail({});
        }
        return value;
    }

    // Counts the containers open around the value being read.
    class Level {
    public:
        explicit Level(PlistReader& reader)
            : m_reader(reader) {
            // Counted on entry, so the 257th open container fails before any of its contents are
            // read.
            if (++m_reader.m_depth > maximumPlistNesting) {
                m_reader.fail(
                    QStringLiteral("containers nested more than %1 levels deep").arg(maximumPlistNesting));
            }
        }
        // Runs on return or while an exception unwinds from deeper levels, so the count falls as
        // each container closes.
        ~Level() { --m_reader.m_depth; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

    private:
        PlistReader& m_reader;
    };

    // Reads the value whose start element is current, through its end element.
    QVariant readValue() {
        const QString name = m_xml.name().toString();
        if (name == u"dict") {
            // The guard lives until readDict returns, covering every value read inside it.
            const Level level(*this);
            return readDict();
        }
        if (name == u"array") {
            const Level level(*this);
            return readArray();
        }
        return readScalar(name);
    }

    QVariant readDict() {
        QVariantMap map;
        // Entries must alternate key then value; a value where a key is due, or a key followed by
        // the dict's end, fails.
        while (nextElement()) {
            if (m_xml.name() != u"key") {
                fail(QStringLiteral("a dict entry without key"));
            }
            const QString key = text();
            if (!nextElement()) {
                fail(QStringLiteral("a key without value"));
            }
            // A repeated key keeps the later value, since insert replaces.
            map.insert(key, readValue());
        }
        return map;
    }

    QVariant readArray() {
        QVariantList list;
        while (nextElement()) {
            list.append(readValue());
        }
        return list;
    }

    QVariant readScalar(const QString& name) {
        if (name == u"string") {
            return text();
        }
        if (name == u"integer") {
            bool ok = false;
            // Surrounding whitespace is trimmed; anything toLongLong rejects, including values
            // beyond 64 bits, fails.
            const qlonglong value = text().trimmed().toLongLong(&ok);
            if (!ok) {
                fail(QStringLiteral("a bad integer"));
            }
            return QVariant::fromValue(value);
        }
        if (name == u"real") {
            const QString value = text().trimmed();
            if (value == u"nan") {
                return std::nan("");
            }
            // Both spellings of positive infinity are read, while the writer emits only +infinity.
            if (value == u"+infinity" || value == u"infinity") {
                return HUGE_VAL;
            }
            if (value == u"-infinity") {
                return -HUGE_VAL;
            }
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("a bad real"));
            }
            return number;
        }
        if (name == u"true" || name == u"false") {
            // text still has to run to consume the end of the true or false element, and it fails
            // if that element has children.
            text();
            return name == u"true";
        }
        if (name == u"data") {
            // Line breaks and indentation inside the data are skipped by the decoder.
            return QByteArray::fromBase64(text().toLatin1());
        }
        if (name == u"date") {
            const QDateTime date = parseIsoDate(text().trimmed());
            if (!date.isValid()) {
                fail(QStringLiteral("a bad date"));
            }
            return date;
        }
        // fail never returns, so no value is needed after it.
        fail(QStringLiteral("an unknown element <%1>").arg(name));
    }

    QXmlStreamReader m_xml;
    int m_depth = 0;
};

} // namespace

namespace Detail {

// readAll gives no failure signal of its own, so the device error is checked afterwards instead of
// returning partial data.
QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileAccessError(path, file.errorString());
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw FileAccessError(path, file.errorString());
    }
    return data;
}

void writeWholeFile(const QByteArray& data, const QString& path) {
    QFile file(path);
    // Truncate drops any longer previous contents; a short write or a failed flush throws with the
    // device's message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() ||
        !file.flush()) {
        throw FileAccessError(path, file.errorString());
    }
}

QString repairedUtf8(const QByteArray& data) {
    return decodingUtf8Repairing(data);
}

void typeMismatch(const char* expected, const QVariant& found) {
    throw DecodingError(QStringLiteral("Expected %1 but found %2 instead.")
                            .arg(QString::fromLatin1(expected), typeName(found)));
}

// Accepts any integer type, or a floating number with no fractional part, since JSON numbers may
// decode as doubles: 3.0 gives 3, while 2.5 throws.
std::int64_t integerValue(const QVariant& tree) {
    const int type = tree.metaType().id();
    if (isInteger(type)) {
        if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
            const auto value = tree.toULongLong();
            // Unsigned values above the int64 maximum cannot be represented in the result, so they
            // are refused first.
            if (value > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max())) {
                throw DecodingError(
                    QStringLiteral("The number %1 does not fit the expected type.").arg(value));
            }
        }
        return tree.toLongLong();
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double value = tree.toDouble();
        // The bounds are -2^63 inclusive and 2^63 exclusive, both exact doubles, so the cast stays
        // within the int64 range.
        if (std::trunc(value) == value && value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
            return static_cast<std::int64_t>(value);
        }
        throw DecodingError(QStringLiteral("The number %1 is not an integer.").arg(value));
    }
    typeMismatch("an integer", tree);
}

} // namespace Detail

// Property lists hand back raw bytes and JSON hands back base64 text; the text is decoded
// strictly, so malformed input throws instead of yielding partial bytes.
QByteArray Codable<QByteArray>::decode(const QVariant& tree) {
    if (tree.metaType().id() == QMetaType::QByteArray) {
        return tree.toByteArray();
    }
    if (tree.metaType().id() == QMetaType::QString) {
        const auto result = QByteArray::fromBase64Encoding(tree.toString().toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
        if (result) {
            return *result;
        }
        throw DecodingError(QStringLiteral("The text is not valid base64 data."));
    }
    Detail::typeMismatch("data", tree);
}

// Property lists give a QDateTime directly, while JSON gives text that goes through parseIsoDate.
QDateTime Codable<QDateTime>::decode(const QVariant& tree) {
    if (tree.metaType().id() == QMetaType::QDateTime) {
        return tree.toDateTime();
    }
    if (tree.metaType().id() == QMetaType::QString) {
        const QDateTime date = parseIsoDate(tree.toString());
        if (date.isValid()) {
            return date;
        }
        throw DecodingError(QStringLiteral("The text \"%1\" is not an ISO 8601 date.").arg(tree.toString()));
    }
    Detail::typeMismatch("a date", tree);
}

QByteArray JsonEncoder::encodeTree(const QVariant& tree) const {
    const QJsonValue value = toJson(tree);
    const auto format = prettyPrinted ? QJsonDocument::Indented : QJsonDocument::Compact;
    // Objects and arrays go through QJsonDocument directly; trimmed removes surrounding whitespace
    // such as the indented form's final newline.
    if (value.isObject()) {
        return QJsonDocument(value.toObject()).toJson(format).trimmed();
    }
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(format).trimmed();
    }
    // A single value: written as the only element of an array, then unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Compact output has no spaces, so dropping the first and last bytes leaves the value: [5]
    // gives 5, and ["a"] gives "a".
    return wrapped.mid(1, wrapped.size() - 2);
}

QVariant JsonDecoder::decodeTree(const QByteArray& data) const {
    // Wrapped in an array so a single value at the top reads too.
    QJsonParseError error{};
    // The array must hold exactly one element, so empty input and input such as 1, 2 both fail
    // even though the wrapped text parses.
    const QJsonDocument document = QJsonDocument::fromJson("[" + data + "\n]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
        throw DecodingError(QStringLiteral("The data is not valid JSON (%1).").arg(error.errorString()));
    }
    return fromJson(document.array().at(0));
}

QByteArray PropertyListEncoder::encodeTree(const QVariant& tree) const {
    QByteArray data;
    QXmlStreamWriter xml(&data);
    // An indent of -1 indents nested elements with one tab per level.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writePlistValue(xml, tree);
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

QVariant PropertyListDecoder::decodeTree(const QByteArray& data) const {
    // Binary property lists begin with the bplist marker and are refused up front instead of
    // failing later as malformed XML.
    if (data.startsWith("bplist")) {
        throw DecodingError(QStringLiteral("Binary property lists are not supported."));
    }
    return PlistReader(data).read();
}

} // namespace TessExtensions
