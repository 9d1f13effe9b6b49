/*
 * Converts SQLite values to and from Qt types. The to* functions read across storage classes where
 * the value carries over, and give nullopt otherwise. Dates are stored as UTC text and read back
 * from that text, from other date-shaped text, or from a number of seconds since the epoch.
 */
#include "platform/sql/DatabaseValue.h"

#include "platform/sql/StorableDate.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace Platform::Sql {

// A UUID is stored as its 16 bytes in RFC 4122 order, which toUuid reads back.
DatabaseValue::DatabaseValue(const QUuid& value)
    : m_storage(value.toRfc4122()) {}

// A date that isStorableDate rejects leaves the storage at its default, so the value is NULL.
DatabaseValue::DatabaseValue(const QDateTime& value) {
    if (isStorableDate(value)) {
        m_storage = databaseDateText(value);
    }
}

QString databaseDateText(const QDateTime& date) {
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

std::optional<std::int64_t> toInt64(const DatabaseValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value.storage())) {
        return *integer;
    }
    if (const auto* real = std::get_if<double>(&value.storage())) {
        // Only exact values convert: a fraction is no integer.
        if (std::isfinite(*real) && std::trunc(*real) == *real && std::fabs(*real) < 9.2e18) {
            return static_cast<std::int64_t>(*real);
        }
    }
    return std::nullopt;
}

std::optional<double> toDouble(const DatabaseValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value.storage())) {
        return static_cast<double>(*integer);
    }
    if (const auto* real = std::get_if<double>(&value.storage())) {
        return *real;
    }
    return std::nullopt;
}

std::optional<QString> toString(const DatabaseValue& value) {
    if (const auto* text = std::get_if<QString>(&value.storage())) {
        return *text;
    }
    // A BLOB is read as UTF-8; an INTEGER or REAL gives nullopt, not its digits.
    if (const auto* bytes = std::get_if<QByteArray>(&value.storage())) {
        return QString::fromUtf8(*bytes);
    }
    return std::nullopt;
}

std::optional<QByteArray> toBytes(const DatabaseValue& value) {
    if (const auto* bytes = std::get_if<QByteArray>(&value.storage())) {
        return *bytes;
    }
    if (const auto* text = std::get_if<QString>(&value.storage())) {
        return text->toUtf8();
    }
    return std::nullopt;
}

std::optional<QUuid> toUuid(const DatabaseValue& value) {
    // Only a 16-byte BLOB is a UUID; a BLOB of any other length gives nullopt without being tried
    // as text.
    if (const auto* bytes = std::get_if<QByteArray>(&value.storage())) {
        if (bytes->size() == 16) {
            return QUuid::fromRfc4122(*bytes);
        }
        return std::nullopt;
    }
    if (const auto* text = std::get_if<QString>(&value.storage())) {
        const QUuid uuid(*text);
        // QUuid yields the null UUID for text it cannot parse, so a null result counts only when
        // the trimmed text spells the null UUID itself, without braces.
        if (!uuid.isNull() || text->trimmed() == QUuid().toString(QUuid::WithoutBraces)) {
            return uuid;
        }
    }
    return std::nullopt;
}

namespace {

// Stored date texts are UTC. Date and time are parsed apart and joined in UTC: a text
// parsed as a whole is local time, which has no 02:15 on the day clocks spring forward.
// The number in `count` decimal digits from `at`, or -1.
int digitsAt(const QString& text, qsizetype at, int count) {
    // The caller must have checked that at + count lies within the text. For example, the
    // characters "07" give 7, and any non-digit gives -1, which no valid field can be.
    int value = 0;
    for (qsizetype index = at; index < at + count; ++index) {
        const char16_t c = text.at(index).unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form dates are stored in, "yyyy-MM-dd HH:mm:ss[.zzz]" (or with "T"), read
// without the format parser, which a fetch of many rows would spend most of its time
// in; nullopt for any other text.
std::optional<QDateTime> storedDate(const QString& text) {
    const qsizetype size = text.size();
    // Size 19 means no milliseconds and 23 means milliseconds. The separators must sit at
    // positions 4, 7, 10, 13 and 16, and also at 19 for size 23, before any digits are read.
    if ((size != 19 && size != 23) || text.at(4) != u'-' || text.at(7) != u'-' ||
        (text.at(10) != u' ' && text.at(10) != u'T') || text.at(13) != u':' || text.at(16) != u':' ||
        (size == 23 && text.at(19) != u'.')) {
        return std::nullopt;
    }
    const int parts[] = {digitsAt(text, 0, 4),
                         digitsAt(text, 5, 2),
                         digitsAt(text, 8, 2),
                         digitsAt(text, 11, 2),
                         digitsAt(text, 14, 2),
                         digitsAt(text, 17, 2),
                         size == 23 ? digitsAt(text, 20, 3) : 0};
    if (std::find(std::begin(parts), std::end(parts), -1) != std::end(parts)) {
        return std::nullopt;
    }
    // QDate and QTime reject out-of-range fields such as month 13 or hour 24, so such text gives
    // nullopt here.
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4], parts[5], parts[6]);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, time, QTimeZone::utc());
}

std::optional<QDateTime> dateFromText(const QString& text) {
    if (std::optional<QDateTime> stored = storedDate(text)) {
        return stored;
    }
    // Text that storedDate rejects takes the slower path. The first ten characters must form a
    // date, which alone means midnight UTC. After a space or T, the time formats are tried in
    // order: with milliseconds, with seconds, then hours and minutes only.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        return std::nullopt;
    }
    if (text.size() == 10) {
        return QDateTime(date, QTime(0, 0), QTimeZone::utc());
    }
    const QChar separator = text.at(10);
    if (separator != QLatin1Char(' ') && separator != QLatin1Char('T')) {
        return std::nullopt;
    }
    static const QStringList timeFormats{QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss"),
                                         QStringLiteral("HH:mm")};
    const QString timeText = text.mid(11);
    for (const QString& format : timeFormats) {
        const QTime time = QTime::fromString(timeText, format);
        if (time.isValid()) {
            return QDateTime(date, time, QTimeZone::utc());
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> toDateTime(const DatabaseValue& value) {
    if (const auto* text = std::get_if<QString>(&value.storage())) {
        return dateFromText(*text);
    }
    // Numbers are seconds since the epoch in UTC, rounded to the millisecond, so 1.5 gives 1500 ms
    // past the epoch; a BLOB gives nullopt here.
    if (const auto seconds = toDouble(value)) {
        // Beyond the years a document holds, and beyond what milliseconds in 64 bits hold.
        if (!std::isfinite(*seconds) || std::fabs(*seconds) > 1.0e12) {
            return std::nullopt;
        }
        QDateTime date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(*seconds * 1000.0)),
                                                        QTimeZone::utc());
        // A date that isStorableDate rejects gives nullopt, matching the constructor, which stores
        // such a date as NULL.
        return isStorableDate(date) ? std::optional(std::move(date)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace Platform::Sql
