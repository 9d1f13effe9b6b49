/*
 * Turns a printf-style format and a list of LogArguments into a redacted string, where private
 * arguments read "<private>", and optionally the full string. formatLogMessage walks the format,
 * appending literal runs, and parses each conversion into a Conversion: brace attributes, flags,
 * width, precision, skipped length modifiers and the letter. It then asks isShown whether the
 * argument may appear, and render turns the argument into text. render sends numeric conversions
 * of numeric arguments through snprintf, and everything else through asText with width and
 * precision applied in Qt. Each conversion takes the next argument, from left to right.
 */
#include "platform/log/LogArgument.h"

#include "platform/core/Error.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace Platform {

// The argument keeps its default Text kind, so an error is private unless its conversion says
// "{public}". Its description is asked for here, once at construction, not when the message is
// formatted.
LogArgument::LogArgument(const std::exception& error)
    : text(describe(error)) {}

namespace {

// Length modifiers are not stored: printfNumber always uses "ll" for integers and none for reals,
// so "%ld" with an int works the same as with a long.
struct Conversion {
    bool isPublic = false;
    bool isPrivate = false;
    std::string flags;
    std::string width;
    std::string precision; // with its leading '.', or empty
    char letter = 0;
};

// Rebuilds a printf format from the parsed parts and converts the argument to the type the letter
// needs, whatever its kind. For example, "%{public}x" with 255 becomes format "%llx" and prints
// "ff", and "%u" with -1 casts to qulonglong and prints 18446744073709551615.
QString printfNumber(const Conversion& conversion, const LogArgument& argument) {
    std::string head = "%";
    for (const char flag : conversion.flags) {
        // The "'" flag is accepted by the parser but dropped here, so numbers never get grouping
        // separators.
        if (flag != '\'') {
            head += flag;
        }
    }
    head += conversion.width;
    head += conversion.precision;
    char buffer[128];
    switch (conversion.letter) {
    case 'd':
    case 'i': {
        qlonglong value = argument.signedValue;
        if (argument.kind == LogArgument::Kind::Unsigned) {
            value = qlonglong(argument.unsignedValue);
        } else if (argument.kind == LogArgument::Kind::Real) {
            // The cast truncates toward zero, so 2.9 under "%d" prints 2.
            value = qlonglong(argument.realValue);
        }
        std::snprintf(buffer, sizeof buffer, (head + "lld").c_str(), value);
        break;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        qulonglong value = argument.unsignedValue;
        if (argument.kind == LogArgument::Kind::Signed) {
            value = qulonglong(argument.signedValue);
        } else if (argument.kind == LogArgument::Kind::Real) {
            value = qulonglong(argument.realValue);
        }
        std::snprintf(buffer, sizeof buffer, (head + "ll" + conversion.letter).c_str(), value);
        break;
    }
    default: {
        double value = argument.realValue;
        if (argument.kind == LogArgument::Kind::Signed) {
            value = double(argument.signedValue);
        } else if (argument.kind == LogArgument::Kind::Unsigned) {
            value = double(argument.unsignedValue);
        }
        std::snprintf(buffer, sizeof buffer, (head + conversion.letter).c_str(), value);
        break;
    }
    }
    return QString::fromLatin1(buffer);
}

// A Signed argument that carries text (a bool's "true"/"false", or a char) shows that text, so
// "%s" with true gives "true" while "%d" gives 1.
QString asText(const LogArgument& argument) {
    switch (argument.kind) {
    case LogArgument::Kind::Signed:
        return argument.text.isEmpty() ? QString::number(argument.signedValue) : argument.text;
    case LogArgument::Kind::Unsigned:
        return QString::number(argument.unsignedValue);
    case LogArgument::Kind::Real:
        return QString::number(argument.realValue);
    case LogArgument::Kind::Text:
        break;
    }
    return argument.text;
}

QString render(const Conversion& conversion, const LogArgument& argument) {
    // Letters outside this set (s, c, @ or any other) always take the text path, and so does a
    // Text argument under a numeric letter: "%d" with "seven" gives "seven".
    const bool numeric = std::strchr("diuxXofFeEgGaA", conversion.letter) != nullptr;
    if (numeric && argument.kind != LogArgument::Kind::Text) {
        return printfNumber(conversion, argument);
    }
    QString text = asText(argument);
    // A size above 1 means digits follow the '.': "%.2s" with "xyz" keeps "xy", while a bare "."
    // leaves the text whole.
    if (conversion.precision.size() > 1) {
        text.truncate(std::atoi(conversion.precision.c_str() + 1));
    }
    // Text is padded with spaces only, counted in UTF-16 units, so the '0' flag has no effect
    // here. With '-' the padding goes on the right: "%-5s" with "ab" gives "ab   ".
    const int width = std::atoi(conversion.width.c_str());
    if (text.size() < width) {
        const QString padding(width - text.size(), QLatin1Char(' '));
        text = conversion.flags.find('-') != std::string::npos ? text + padding : padding + text;
    }
    return text;
}

bool isLengthModifier(char c) {
    return c == 'h' || c == 'l' || c == 'q' || c == 'L' || c == 'j' || c == 'z' || c == 't';
}

// Trims the spaces around one attribute, so "{ public , bool}" yields "public" and "bool"; names
// other than public and private are ignored.
std::string_view attributeName(const char* begin, const char* end) {
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) {
        --end;
    }
    return {begin, std::size_t(end - begin)};
}

// Texts and objects may name a person, a place or a file: private unless the format
// says "{public}". Numbers are shown unless it says "{private}".
bool isShown(const Conversion& conversion, const LogArgument& argument) {
    if (argument.kind == LogArgument::Kind::Text) {
        return conversion.isPublic;
    }
    return !conversion.isPrivate;
}

} // namespace

FormattedLogMessage formatLogMessage(const char* format, std::span<const LogArgument> arguments,
                                     bool withFull) {
    FormattedLogMessage message;
    if (format == nullptr) {
        return message;
    }
    const char* const end = format + std::strlen(format);
    // Literal text goes in runs; a run never ends inside a UTF-8 sequence, since it
    // ends at a '%'.
    const auto append = [&](const QString& piece) {
        message.redacted += piece;
        if (withFull) {
            message.full += piece;
        }
    };
    const auto appendLiteral = [&](const char* begin, const char* stop) {
        if (stop > begin) {
            append(QString::fromUtf8(begin, stop - begin));
        }
    };
    // next indexes the argument the next conversion takes, literal marks the start of the literal
    // run not yet appended, and at is where the search for the next '%' starts.
    std::size_t next = 0;
    const char* literal = format;
    const char* at = format;
    while (at < end) {
        const char* percent = static_cast<const char*>(std::memchr(at, '%', std::size_t(end - at)));
        if (percent == nullptr) {
            break;
        }
        if (percent + 1 < end && percent[1] == '%') {
            appendLiteral(literal, percent + 1);
            at = literal = percent + 2;
            continue;
        }
        Conversion conversion;
        const char* j = percent + 1;
        if (j < end && *j == '{') {
            const char* close = static_cast<const char*>(std::memchr(j, '}', std::size_t(end - j)));
            if (close == nullptr) {
                // The rest is not a message one can read.
                appendLiteral(literal, percent);
                // For example, "kept %{public}s, then %{public" gives "kept this, then ".
                return message;
            }
            for (const char* attribute = j + 1; attribute <= close;) {
                const char* comma = std::find(attribute, close, ',');
                const std::string_view name = attributeName(attribute, comma);
                conversion.isPublic = conversion.isPublic || name == "public";
                conversion.isPrivate = conversion.isPrivate || name == "private";
                attribute = comma + 1;
            }
            j = close + 1;
        }
        // Flags, width, precision and length modifiers are taken only in this order, and whatever
        // character follows them becomes the letter.
        while (j < end && std::strchr("-+ #0'", *j) != nullptr) {
            conversion.flags += *j++;
        }
        while (j < end && std::isdigit(static_cast<unsigned char>(*j))) {
            conversion.width += *j++;
        }
        if (j < end && *j == '.') {
            conversion.precision += *j++;
            while (j < end && std::isdigit(static_cast<unsigned char>(*j))) {
                conversion.precision += *j++;
            }
        }
        while (j < end && isLengthModifier(*j)) {
            ++j;
        }
        // For example, "trailing %" or a final "%5": the final appendLiteral writes the '%' and
        // what follows it unchanged.
        if (j >= end) {
            // An unfinished conversion stands as it is written.
            break;
        }
        conversion.letter = *j;
        appendLiteral(literal, percent);
        // A conversion with no argument left prints "<missing>" and does not advance next;
        // arguments beyond the last conversion are ignored.
        if (next >= arguments.size()) {
            append(QStringLiteral("<missing>"));
        } else if (isShown(conversion, arguments[next])) {
            append(render(conversion, arguments[next++]));
        } else {
            message.redacted += QStringLiteral("<private>");
            if (withFull) {
                message.full += render(conversion, arguments[next]);
            }
            ++next;
        }
        at = literal = j + 1;
    }
    appendLiteral(literal, end);
    return message;
}

} // namespace Platform
