/*
 * Holds one SQLite value as a variant of the five storage classes. Implicit constructors map C++
 * types onto those classes, so a value can be passed as a plain argument. as<T>() picks the
 * matching to* conversion at compile time and gives nullopt for NULL or for a value that does not
 * convert.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <concepts>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

namespace Platform::Sql {

// One SQLite value: NULL, INTEGER, REAL, TEXT or BLOB.
class DatabaseValue {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

    DatabaseValue() = default;
    DatabaseValue(std::nullopt_t) {}
    // Every integer type (int, qint64, qsizetype, ...) is an INTEGER.
    template <std::integral I>
    requires(!std::same_as<I, bool>) DatabaseValue(I value)
        : m_storage(static_cast<std::int64_t>(value)) {}
    DatabaseValue(bool value)
        : m_storage(std::int64_t{value ? 1 : 0}) {}
    DatabaseValue(double value)
        : m_storage(value) {}
    DatabaseValue(QString value)
        : m_storage(std::move(value)) {}
    // Without this, a string literal would take the bool constructor, since pointer to bool is a
    // standard conversion while QString needs a user-defined one.
    DatabaseValue(const char* value)
        : m_storage(QString::fromUtf8(value)) {}
    DatabaseValue(QByteArray value)
        : m_storage(std::move(value)) {}
    DatabaseValue(const QUuid& value);
    DatabaseValue(const QDateTime& value);
    // An empty optional stays NULL; otherwise the held value goes through its own constructor.
    template <typename T>
    DatabaseValue(const std::optional<T>& value) {
        if (value) {
            *this = DatabaseValue(*value);
        }
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_storage); }
    const Storage& storage() const { return m_storage; }

    // Converts to T; nullopt when the value is NULL or does not convert.
    template <typename T>
    std::optional<T> as() const;

    // This compares the variants, so INTEGER 1 and REAL 1.0 are unequal even though as<double>()
    // gives 1.0 for both.
    friend bool operator==(const DatabaseValue&, const DatabaseValue&) = default;

private:
    Storage m_storage;
};

// Dates are stored as UTC text "yyyy-MM-dd HH:mm:ss.zzz", the form SQLite's date
// functions read.
QString databaseDateText(const QDateTime& date);

std::optional<std::int64_t> toInt64(const DatabaseValue& value);
std::optional<double> toDouble(const DatabaseValue& value);
std::optional<QString> toString(const DatabaseValue& value);
std::optional<QByteArray> toBytes(const DatabaseValue& value);
std::optional<QUuid> toUuid(const DatabaseValue& value);
std::optional<QDateTime> toDateTime(const DatabaseValue& value);

template <typename T>
std::optional<T> DatabaseValue::as() const {
    if constexpr (std::is_same_v<T, bool>) {
        // Any nonzero integer is true, and so is an exact REAL such as 2.0, through toInt64.
        const auto integer = toInt64(*this);
        return integer ? std::optional<bool>(*integer != 0) : std::nullopt;
    } else if constexpr (std::is_integral_v<T>) {
        const auto integer = toInt64(*this);
        return integer ? std::optional<T>(static_cast<T>(*integer)) : std::nullopt;
    } else if constexpr (std::is_floating_point_v<T>) {
        const auto real = toDouble(*this);
        return real ? std::optional<T>(static_cast<T>(*real)) : std::nullopt;
    } else if constexpr (std::is_same_v<T, QString>) {
        return toString(*this);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return toBytes(*this);
    } else if constexpr (std::is_same_v<T, QUuid>) {
        return toUuid(*this);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return toDateTime(*this);
    } else if constexpr (std::is_same_v<T, DatabaseValue>) {
        return *this;
    } else {
        // The condition depends on T, so it fails only for a T that reaches this branch.
        static_assert(sizeof(T) == 0, "no database conversion for this type");
    }
}

} // namespace Platform::Sql
