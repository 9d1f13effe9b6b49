#include "platform/sql/DatabaseValue.h"

#include <QTimeZone>
#include <cmath>

namespace Platform::Sql {

DatabaseValue::DatabaseValue(const QUuid& value)
    : m_storage(value.toRfc4122()) {}

DatabaseValue::DatabaseValue(const QDateTime& value) {
    if (value.isValid()) {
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
    if (const auto* bytes = std::get_if<QByteArray>(&value.storage())) {
        if (bytes->size() == 16) {
            return QUuid::fromRfc4122(*bytes);
        }
        return std::nullopt;
    }
    if (const auto* text = std::get_if<QString>(&value.storage())) {
        const QUuid uuid(*text);
        if (!uuid.isNull() || text->trimmed() == QUuid().toString(QUuid::WithoutBraces)) {
            return uuid;
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> toDateTime(const DatabaseValue& value) {
    if (const auto* text = std::get_if<QString>(&value.storage())) {
        static const QStringList formats{
            QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
            QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
            QStringLiteral("yyyy-MM-dd HH:mm"),        QStringLiteral("yyyy-MM-dd")};
        for (const QString& format : formats) {
            QDateTime date = QDateTime::fromString(*text, format);
            if (date.isValid()) {
                date.setTimeZone(QTimeZone::utc());
                return date;
            }
        }
        return std::nullopt;
    }
    if (const auto seconds = toDouble(value)) {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(*seconds * 1000.0)),
                                              QTimeZone::utc());
    }
    return std::nullopt;
}

} // namespace Platform::Sql
