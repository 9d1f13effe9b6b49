/*
 * Maps each parameter field kind to its written text, to a reading back from text, and to the type
 * word that a failed reading names. There are specialisations for bool, QString, double and float,
 * and one for every integral type except bool and the character types. The integral one chooses
 * the signed or unsigned reader in detail and narrows the result to T. The encoder and the decoder
 * check ScalarParameter before they touch a field.
 */
#pragma once

#include <QString>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace Quillmark {

// The field kinds a token parameter can have, with their written text, their reading and the
// type word that conversion errors name. `qint64` (long long) is the native-width integer
// ("Int"); the fixed widths are the <cstdint> types, where std::int64_t (long) is "Int64".
template <typename T>
struct ParameterConversion;

template <>
struct ParameterConversion<bool> {
    static constexpr const char* typeWord = "Bool";
    static QString write(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    static std::optional<bool> read(const QString& text);
};

template <>
struct ParameterConversion<QString> {
    static constexpr const char* typeWord = "String"; // never named: reading text cannot fail
    static QString write(const QString& value) { return value; }
    static std::optional<QString> read(const QString& text) { return text; }
};

namespace detail {

std::optional<qint64> readSigned(const QString& text, qint64 min, qint64 max);
std::optional<quint64> readUnsigned(const QString& text, quint64 max);
std::optional<double> readDouble(const QString& text);
QString writeDouble(double value);

// The word is chosen from the type's signedness and size. long long and unsigned long long are
// tested first, so they read "Int" and "UInt" even where another 8-byte type such as long reads
// "Int64". For example, a signed type whose size is 2 gives "Int16".
template <typename T>
constexpr const char* integerTypeWord() {
    if constexpr (std::same_as<T, long long>) {
        return "Int";
    } else if constexpr (std::same_as<T, unsigned long long>) {
        return "UInt";
    } else if constexpr (std::signed_integral<T>) {
        return sizeof(T) == 1 ? "Int8" : sizeof(T) == 2 ? "Int16" : sizeof(T) == 4 ? "Int32" : "Int64";
    } else {
        return sizeof(T) == 1 ? "UInt8" : sizeof(T) == 2 ? "UInt16" : sizeof(T) == 4 ? "UInt32" : "UInt64";
    }
}

} // namespace detail

// The character types are excluded so that they never read or write as numbers. bool has its own
// specialisation.
template <typename T>
requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
         !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
         !std::same_as<T, char32_t>) struct ParameterConversion<T> {
    // This is worked out at compile time for each T, so each instantiation carries its own word.
    static constexpr const char* typeWord = detail::integerTypeWord<T>();
    static QString write(T value) { return QString::number(value); }
    static std::optional<T> read(const QString& text) {
        if constexpr (std::signed_integral<T>) {
            // T's own limits are passed to the shared reader, which returns a qint64 that is then
            // narrowed back to T.
            const auto value =
                detail::readSigned(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
            return value ? std::optional<T>(T(*value)) : std::nullopt;
        } else {
            const auto value = detail::readUnsigned(text, std::numeric_limits<T>::max());
            return value ? std::optional<T>(T(*value)) : std::nullopt;
        }
    }
};

template <>
struct ParameterConversion<double> {
    static constexpr const char* typeWord = "Double";
    static QString write(double value) { return detail::writeDouble(value); }
    static std::optional<double> read(const QString& text) { return detail::readDouble(text); }
};

template <>
struct ParameterConversion<float> {
    static constexpr const char* typeWord = "Float";
    static QString write(float value);
    static std::optional<float> read(const QString& text);
};

// The encoder and the decoder both static_assert this concept, so a field kind with no
// specialisation fails to compile instead of failing at run time.
template <typename T>
concept ScalarParameter = requires(const T& value, const QString& text) {
    { ParameterConversion<T>::write(value) } -> std::same_as<QString>;
    { ParameterConversion<T>::read(text) } -> std::same_as<std::optional<T>>;
};

} // namespace Quillmark
