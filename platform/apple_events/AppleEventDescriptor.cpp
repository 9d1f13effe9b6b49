/*
 * Implements AppleEventDescriptor as a type code with raw bytes, plus either an ordered list of
 * items or an ordered record of keyword fields. Factories encode values as the host-order bytes of
 * the value, or as UTF-16 code units for text. The ...Value accessors decode those bytes and
 * return nullopt when the type does not coerce or the byte count is wrong. Lists and records are
 * indexed from 1. The mutators first turn a descriptor of another kind into an empty list or
 * record, which drops its earlier type, bytes and entries. description renders readable text and
 * falls back to a hex dump of the bytes.
 */
#include "platform/apple_events/AppleEventDescriptor.h"

#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <limits>

namespace Platform {

namespace {

template <typename T>
QByteArray bytesOf(const T& value) {
    // Copies the value's object representation in host byte order, sizeof(T) bytes; an int32 gives
    // 4.
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <typename T>
std::optional<T> valueOf(const QByteArray& data) {
    // Only an exact size decodes. For example, 3 or 8 bytes read as an int32 give nullopt.
    if (data.size() != qsizetype(sizeof(T))) {
        return std::nullopt;
    }
    T value;
    std::memcpy(&value, data.constData(), sizeof(T));
    return value;
}

// Long date-times count seconds from the start of 1904 (kept in UTC here, so that a
// date read back equals the date written, to the second).
const QDateTime& longDateTimeEpoch() {
    // A function-local static, built once on first use.
    static const QDateTime epoch(QDate(1904, 1, 1), QTime(0, 0), QTimeZone::utc());
    return epoch;
}

QString quoted(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString codeQuoted(FourCharCode code) {
    return QLatin1Char('\'') + fourCharCodeString(code) + QLatin1Char('\'');
}

} // namespace

AppleEventDescriptor::AppleEventDescriptor()
    : m_type(DescriptorCodes::null) {}

AppleEventDescriptor::AppleEventDescriptor(FourCharCode type, QByteArray data)
    : m_type(type)
    , m_data(std::move(data)) {}

AppleEventDescriptor AppleEventDescriptor::nullDescriptor() {
    return AppleEventDescriptor();
}

AppleEventDescriptor AppleEventDescriptor::listDescriptor() {
    return AppleEventDescriptor(DescriptorCodes::list, {});
}

AppleEventDescriptor AppleEventDescriptor::recordDescriptor() {
    return AppleEventDescriptor(DescriptorCodes::record, {});
}

AppleEventDescriptor AppleEventDescriptor::string(const QString& text) {
    // Stores UTF-16 code units in host order, two bytes each. "héllo" has 5 units and so takes 10
    // bytes.
    return AppleEventDescriptor(
        DescriptorCodes::unicodeText,
        QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))));
}

AppleEventDescriptor AppleEventDescriptor::int32(std::int32_t value) {
    return AppleEventDescriptor(DescriptorCodes::sInt32, bytesOf(value));
}

AppleEventDescriptor AppleEventDescriptor::real(double value) {
    return AppleEventDescriptor(DescriptorCodes::ieee64, bytesOf(value));
}

AppleEventDescriptor AppleEventDescriptor::boolean(bool value) {
    // A one-byte 0 or 1. booleanConstant instead carries the value in the type and has no bytes.
    return AppleEventDescriptor(DescriptorCodes::boolean, QByteArray(1, value ? char(1) : char(0)));
}

AppleEventDescriptor AppleEventDescriptor::booleanConstant(bool value) {
    return AppleEventDescriptor(value ? DescriptorCodes::trueValue : DescriptorCodes::falseValue, {});
}

AppleEventDescriptor AppleEventDescriptor::date(const QDateTime& date) {
    // Seconds since the 1904 epoch, stored as an 8-byte qint64. For example, 1904-01-02T00:00Z
    // gives 86400, and earlier dates give negative counts.
    const qint64 seconds = longDateTimeEpoch().secsTo(date);
    return AppleEventDescriptor(DescriptorCodes::longDateTime, bytesOf(seconds));
}

AppleEventDescriptor AppleEventDescriptor::fileURL(const QUrl& url) {
    // Stored as the encoded URL bytes, which fileURLValue parses back in strict mode.
    return AppleEventDescriptor(DescriptorCodes::fileURL, url.toEncoded());
}

AppleEventDescriptor AppleEventDescriptor::typeCode(FourCharCode code) {
    return AppleEventDescriptor(DescriptorCodes::type, bytesOf(code));
}

AppleEventDescriptor AppleEventDescriptor::enumCode(FourCharCode code) {
    return AppleEventDescriptor(DescriptorCodes::enumerated, bytesOf(code));
}

AppleEventDescriptor AppleEventDescriptor::processSerialNumber(std::uint32_t highLongOfPSN,
                                                               std::uint32_t lowLongOfPSN) {
    // The two 4-byte halves are concatenated high first, 8 bytes in all.
    return AppleEventDescriptor(DescriptorCodes::processSerialNumber,
                                bytesOf(highLongOfPSN) + bytesOf(lowLongOfPSN));
}

std::optional<QString> AppleEventDescriptor::stringValue() const {
    switch (m_type) {
    case DescriptorCodes::unicodeText:
        // An odd byte count cannot hold whole UTF-16 units.
        if (m_data.size() % 2 != 0) {
            return std::nullopt;
        }
        return QString(reinterpret_cast<const QChar*>(m_data.constData()), m_data.size() / 2);
    case DescriptorCodes::utf8Text:
        // UTF-8 and file URL bytes decode as UTF-8; plain text decodes as Latin-1.
        return QString::fromUtf8(m_data);
    case DescriptorCodes::text:
        return QString::fromLatin1(m_data);
    case DescriptorCodes::sInt32:
        if (const auto value = valueOf<std::int32_t>(m_data)) {
            return QString::number(*value);
        }
        return std::nullopt;
    case DescriptorCodes::ieee64:
        if (const auto value = valueOf<double>(m_data)) {
            // max_digits10 (17) digits let the text read back as the same double; 0.1 prints as
            // 0.10000000000000001.
            return QString::number(*value, 'g', std::numeric_limits<double>::max_digits10);
        }
        return std::nullopt;
    case DescriptorCodes::fileURL:
        return QString::fromUtf8(m_data);
    default:
        return std::nullopt;
    }
}

std::optional<std::int32_t> AppleEventDescriptor::int32Value() const {
    switch (m_type) {
    case DescriptorCodes::sInt32:
        return valueOf<std::int32_t>(m_data);
    case DescriptorCodes::ieee64: {
        // Only a whole number within range coerces; nothing is rounded.
        const auto value = valueOf<double>(m_data);
        // 3.0 gives 3, while 3.5, NaN and 2147483648.0 give nullopt. -2147483648.0 is the minimum
        // and passes.
        if (!value || !std::isfinite(*value) || std::trunc(*value) != *value ||
            *value < double(std::numeric_limits<std::int32_t>::min()) ||
            *value > double(std::numeric_limits<std::int32_t>::max())) {
            return std::nullopt;
        }
        return std::int32_t(*value);
    }
    case DescriptorCodes::unicodeText:
    case DescriptorCodes::utf8Text:
    case DescriptorCodes::text: {
        bool ok = false;
        // Text is trimmed and then read as an int: " 42 " gives 42, while "4.2" or undecodable
        // text fails.
        const int value = stringValue().value_or(QString()).trimmed().toInt(&ok);
        return ok ? std::optional<std::int32_t>(value) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> AppleEventDescriptor::doubleValue() const {
    switch (m_type) {
    case DescriptorCodes::ieee64:
        return valueOf<double>(m_data);
    case DescriptorCodes::sInt32:
        if (const auto value = valueOf<std::int32_t>(m_data)) {
            return double(*value);
        }
        return std::nullopt;
    case DescriptorCodes::unicodeText:
    case DescriptorCodes::utf8Text:
    case DescriptorCodes::text: {
        bool ok = false;
        const double value = stringValue().value_or(QString()).trimmed().toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> AppleEventDescriptor::booleanValue() const {
    switch (m_type) {
    case DescriptorCodes::trueValue:
        return true;
    case DescriptorCodes::falseValue:
        return false;
    case DescriptorCodes::boolean:
        if (m_data.size() != 1) {
            return std::nullopt;
        }
        // Any non-zero byte counts as true.
        return m_data.at(0) != 0;
    case DescriptorCodes::sInt32: {
        const auto value = valueOf<std::int32_t>(m_data);
        // Only the integers 0 and 1 coerce; 2 gives nullopt.
        if (value && (*value == 0 || *value == 1)) {
            return *value == 1;
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> AppleEventDescriptor::dateValue() const {
    if (m_type != DescriptorCodes::longDateTime) {
        return std::nullopt;
    }
    if (const auto seconds = valueOf<qint64>(m_data)) {
        // The result is in UTC, because the epoch is UTC.
        return longDateTimeEpoch().addSecs(*seconds);
    }
    return std::nullopt;
}

std::optional<QUrl> AppleEventDescriptor::fileURLValue() const {
    if (m_type != DescriptorCodes::fileURL) {
        return std::nullopt;
    }
    // Malformed encodings are rejected, and so are valid non-file URLs such as http ones.
    const QUrl url = QUrl::fromEncoded(m_data, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) {
        return std::nullopt;
    }
    return url;
}

std::optional<FourCharCode> AppleEventDescriptor::typeCodeValue() const {
    // Type and enumerated descriptors share the same 4-byte code payload.
    if (m_type != DescriptorCodes::type && m_type != DescriptorCodes::enumerated) {
        return std::nullopt;
    }
    return valueOf<FourCharCode>(m_data);
}

qsizetype AppleEventDescriptor::numberOfItems() const {
    // Scalar descriptors report zero items.
    if (isList()) {
        return qsizetype(m_items.size());
    }
    if (isRecord()) {
        return qsizetype(m_fields.size());
    }
    return 0;
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::descriptorAtIndex(qsizetype index) const {
    if (isList()) {
        if (index < 1 || index > qsizetype(m_items.size())) {
            return std::nullopt;
        }
        return m_items[std::size_t(index - 1)];
    }
    if (isRecord()) {
        if (index < 1 || index > qsizetype(m_fields.size())) {
            return std::nullopt;
        }
        // For a record, the index counts fields in insertion order and yields only the value, not
        // the keyword.
        return m_fields[std::size_t(index - 1)].second;
    }
    return std::nullopt;
}

void AppleEventDescriptor::insertDescriptor(const AppleEventDescriptor& descriptor, qsizetype index) {
    // Any non-list is first replaced by an empty list, losing its type, bytes and fields.
    if (!isList()) {
        *this = listDescriptor();
    }
    // An index outside 1..size appends. With two items, index 3 or 0 appends, while index 2
    // inserts before the current second item.
    if (index < 1 || index > qsizetype(m_items.size())) {
        m_items.push_back(descriptor);
    } else {
        m_items.insert(m_items.begin() + (index - 1), descriptor);
    }
}

std::optional<AppleEventDescriptor>
AppleEventDescriptor::paramDescriptorForKeyword(FourCharCode keyword) const {
    // Linear search, returning the first match. A keyword that is not present, including on a
    // descriptor with no fields, gives nullopt.
    for (const auto& [key, value] : m_fields) {
        if (key == keyword) {
            return value;
        }
    }
    return std::nullopt;
}

void AppleEventDescriptor::setParamDescriptor(const AppleEventDescriptor& descriptor, FourCharCode keyword) {
    if (!isRecord()) {
        *this = recordDescriptor();
    }
    // A replaced keyword keeps its position; only a new keyword goes to the end.
    for (auto& [key, value] : m_fields) {
        if (key == keyword) {
            value = descriptor;
            return;
        }
    }
    m_fields.emplace_back(keyword, descriptor);
}

void AppleEventDescriptor::removeParamDescriptor(FourCharCode keyword) {
    // Removes every field with this keyword and leaves the type unchanged, even if the record ends
    // up empty.
    std::erase_if(m_fields, [keyword](const auto& field) { return field.first == keyword; });
}

std::vector<FourCharCode> AppleEventDescriptor::keywords() const {
    std::vector<FourCharCode> result;
    for (const auto& field : m_fields) {
        result.push_back(field.first);
    }
    return result;
}

QString AppleEventDescriptor::description() const {
    switch (m_type) {
    case DescriptorCodes::list: {
        QStringList items;
        for (const auto& item : m_items) {
            items << item.description();
        }
        // An empty list prints as "[ ]"; otherwise items are joined as "[ a, b ]", each described
        // recursively.
        return items.isEmpty() ? QStringLiteral("[ ]") : QLatin1String("[ ") + items.join(", ") + " ]";
    }
    case DescriptorCodes::record: {
        QStringList fields;
        for (const auto& [key, value] : m_fields) {
            // Each field prints as 'code':value, in insertion order.
            fields << codeQuoted(key) + QLatin1Char(':') + value.description();
        }
        return fields.isEmpty() ? QStringLiteral("{ }") : QLatin1String("{ ") + fields.join(", ") + " }";
    }
    case DescriptorCodes::unicodeText:
    case DescriptorCodes::utf8Text:
    case DescriptorCodes::text:
    case DescriptorCodes::fileURL:
        // Text that cannot be decoded, such as unicodeText with an odd byte count, prints as "".
        return codeQuoted(m_type) + QLatin1Char('(') + quoted(stringValue().value_or(QString())) +
               QLatin1Char(')');
    case DescriptorCodes::sInt32:
    case DescriptorCodes::ieee64:
        if (const auto text = stringValue()) {
            return codeQuoted(m_type) + QLatin1Char('(') + *text + QLatin1Char(')');
        }
        // When decoding fails, break falls through to the hex form below. For example, an sInt32
        // with 3 bytes prints its raw bytes.
        break;
    case DescriptorCodes::boolean:
        if (const auto value = booleanValue()) {
            return codeQuoted(m_type) + (*value ? QLatin1String("(true)") : QLatin1String("(false)"));
        }
        break;
    case DescriptorCodes::trueValue:
    case DescriptorCodes::falseValue:
        return codeQuoted(m_type);
    case DescriptorCodes::type:
    case DescriptorCodes::enumerated:
        if (const auto code = typeCodeValue()) {
            return codeQuoted(m_type) + QLatin1Char('(') + codeQuoted(*code) + QLatin1Char(')');
        }
        break;
    case DescriptorCodes::longDateTime:
        if (const auto value = dateValue()) {
            return codeQuoted(m_type) + QLatin1Char('(') + quoted(value->toString(Qt::ISODate)) +
                   QLatin1Char(')');
        }
        break;
    default:
        break;
    }
    // Raw bytes print as hex between $ signs; with no data the parentheses stay empty.
    return codeQuoted(m_type) + QLatin1Char('(') +
           (m_data.isEmpty() ? QString()
                             : QLatin1Char('$') + QString::fromLatin1(m_data.toHex()) + QLatin1Char('$')) +
           QLatin1Char(')');
}

bool operator==(const AppleEventDescriptor& lhs, const AppleEventDescriptor& rhs) {
    // Items and fields are compared in order, so two records holding the same fields in different
    // orders are unequal.
    return lhs.m_type == rhs.m_type && lhs.m_data == rhs.m_data && lhs.m_items == rhs.m_items &&
           lhs.m_fields == rhs.m_fields;
}

} // namespace Platform
