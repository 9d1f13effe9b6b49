#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <concepts>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Platform {

// One argument of a log message, reduced to the few kinds the formatter knows.
struct LogArgument {
    enum class Kind { Signed, Unsigned, Real, Text };
    Kind kind = Kind::Text;
    qlonglong signedValue = 0;
    qulonglong unsignedValue = 0;
    double realValue = 0;
    QString text;

    LogArgument(const QString& value)
        : text(value) {}
    LogArgument(QStringView value)
        : text(value.toString()) {}
    LogArgument(QLatin1StringView value)
        : text(value) {}
    LogArgument(const char* value)
        : text(QString::fromUtf8(value)) {}
    LogArgument(const std::string& value)
        : text(QString::fromStdString(value)) {}
    LogArgument(std::string_view value)
        : text(QString::fromUtf8(value.data(), qsizetype(value.size()))) {}
    LogArgument(const QByteArray& value)
        : text(QString::fromUtf8(value)) {}
    LogArgument(const QUrl& value)
        : text(value.isLocalFile() ? value.toLocalFile() : value.toString()) {}
    LogArgument(const QVariant& value)
        : text(value.toString()) {}
    LogArgument(const std::exception& error);
    LogArgument(bool value)
        : kind(Kind::Signed)
        , signedValue(value ? 1 : 0)
        , text(value ? "true" : "false") {}
    LogArgument(char value)
        : kind(Kind::Signed)
        , signedValue(value)
        , text(QChar::fromLatin1(value)) {}

    template <std::signed_integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) LogArgument(T value)
        : kind(Kind::Signed)
        , signedValue(value) {}

    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) LogArgument(T value)
        : kind(Kind::Unsigned)
        , unsignedValue(value) {}

    template <std::floating_point T>
    LogArgument(T value)
        : kind(Kind::Real)
        , realValue(double(value)) {}

    template <typename T>
    requires std::is_enum_v<T> LogArgument(T value)
        : LogArgument(static_cast<std::underlying_type_t<T>>(value)) {}
};

// A message formatted from a printf-style format. A text (or an object, an error, a
// URL) is private unless its conversion says "{public}", a number is shown unless it
// says "{private}": `redacted` shows "<private>" in place of each private argument.
struct FormattedLogMessage {
    QString redacted;
    QString full;
};

// Without `withFull`, `full` stays empty and private arguments are never converted:
// the log keeps only the redacted text.
FormattedLogMessage formatLogMessage(const char* format, std::span<const LogArgument> arguments,
                                     bool withFull = true);

} // namespace Platform
