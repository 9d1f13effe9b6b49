/*
 * Converts parameter values to and from text in a form that does not depend on the locale.
 * Booleans are only "true" or "false", and integers are an optional sign plus ASCII digits checked
 * against the target range. Floating-point values are written with to_chars and read with strtod_l
 * in the C locale. Every reader returns nullopt unless the whole text matches its form; nothing is
 * trimmed and no partial parse is accepted.
 */
#include "tokens/token_naming/ParameterConversion.h"

#include <QByteArray>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace Quillmark {

// The match is case-sensitive, so "True" or "1" gives nullopt.
std::optional<bool> ParameterConversion<bool>::read(const QString& text) {
    if (text == QLatin1StringView("true")) {
        return true;
    }
    if (text == QLatin1StringView("false")) {
        return false;
    }
    return std::nullopt;
}

QString ParameterConversion<float>::write(float value) {
    if (!std::isfinite(value)) {
        // Sends non-finite values through the double writer so that float and double spell them
        // the same way.
        return detail::writeDouble(double(value));
    }
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back to the same float; for
    // example, 0.1f is written as "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<float> ParameterConversion<float>::read(const QString& text) {
    const std::optional<double> value = detail::readDouble(text);
    // The text is read as a double and then narrowed to float.
    return value ? std::optional<float>(float(*value)) : std::nullopt;
}

namespace detail {

namespace {

struct SignedDigits {
    bool negative = false;
    quint64 magnitude = 0;
};

// An optional sign and one or more ASCII digits, nothing else; nullopt when the text is not
// of that form or the magnitude leaves 64 bits.
std::optional<SignedDigits> readDigits(const QString& text) {
    SignedDigits result;
    qsizetype i = 0;
    // At most one leading sign is allowed. A lone "+" or "-" leaves no digits and fails at the
    // next check.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        result.negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const quint64 digit = c - u'0';
        // The overflow check runs before the multiply. With a magnitude of 1844674407370955161,
        // the digit 5 gives exactly the largest quint64 and passes, while 6 fails because
        // (max-6)/10 is 1844674407370955160.
        if (result.magnitude > (std::numeric_limits<quint64>::max() - digit) / 10) {
            return std::nullopt;
        }
        result.magnitude = result.magnitude * 10 + digit;
    }
    return result;
}

locale_t cLocale() {
    // The C locale is created once and kept for the whole process, so strtod_l always treats '.'
    // as the decimal point, whatever the user's locale.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

std::optional<qint64> readSigned(const QString& text, qint64 min, qint64 max) {
    const std::optional<SignedDigits> digits = readDigits(text);
    if (!digits) {
        return std::nullopt;
    }
    if (digits->negative) {
        // -min as an unsigned magnitude, without overflowing the signed type.
        const quint64 limit = quint64(-(min + 1)) + 1;
        if (digits->magnitude > limit) {
            return std::nullopt;
        }
        return digits->magnitude == limit ? min : -qint64(digits->magnitude);
    }
    // Positive values above max fail, and "+5" and "5" both read as 5.
    if (digits->magnitude > quint64(max)) {
        return std::nullopt;
    }
    return qint64(digits->magnitude);
}

std::optional<quint64> readUnsigned(const QString& text, quint64 max) {
    const std::optional<SignedDigits> digits = readDigits(text);
    // "-0" is accepted as 0, and any other negative value fails.
    if (!digits || digits->magnitude > max || (digits->negative && digits->magnitude != 0)) {
        return std::nullopt;
    }
    return digits->magnitude;
}

std::optional<double> readDouble(const QString& text) {
    // strtod would skip leading whitespace, so rejecting it here stops " 1" from reading as 1.
    if (text.isEmpty() || text.front().isSpace()) {
        return std::nullopt;
    }
    const QByteArray bytes = text.toUtf8();
    if (bytes.contains('\0')) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale());
    // The whole text must be consumed: "1.5x" fails, while "1.5", "1e3", "inf" and "nan" pass.
    if (end != bytes.constData() + bytes.size()) {
        return std::nullopt;
    }
    return value;
}

QString writeDouble(double value) {
    // Non-finite values get fixed spellings that strtod_l in readDouble accepts back.
    if (std::isnan(value)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    }
    char buffer[64];
    // Produces the shortest text that reads back exactly; for example, 0.5 is written as "0.5" and
    // 1e21 as "1e+21".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace detail

} // namespace Quillmark
