#include "platform/log/LogArgument.h"

#include "platform/core/Error.h"

#include <cctype>
#include <cstdio>

namespace Platform {

LogArgument::LogArgument(const std::exception& error)
    : text(describe(error)) {}

namespace {

struct Conversion {
    bool isPublic = false;
    QByteArray flags;
    QByteArray width;
    QByteArray precision; // with its leading '.', or empty
    char letter = 0;
};

QString printfNumber(const Conversion& conversion, const LogArgument& argument) {
    const QByteArray head = "%" + conversion.flags + conversion.width + conversion.precision;
    char buffer[128];
    switch (conversion.letter) {
    case 'd':
    case 'i': {
        qlonglong value = argument.signedValue;
        if (argument.kind == LogArgument::Kind::Unsigned) {
            value = qlonglong(argument.unsignedValue);
        } else if (argument.kind == LogArgument::Kind::Real) {
            value = qlonglong(argument.realValue);
        }
        std::snprintf(buffer, sizeof buffer, (head + "lld").constData(), value);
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
        std::snprintf(buffer, sizeof buffer, (head + "ll" + conversion.letter).constData(), value);
        break;
    }
    default: {
        double value = argument.realValue;
        if (argument.kind == LogArgument::Kind::Signed) {
            value = double(argument.signedValue);
        } else if (argument.kind == LogArgument::Kind::Unsigned) {
            value = double(argument.unsignedValue);
        }
        std::snprintf(buffer, sizeof buffer, (head + conversion.letter).constData(), value);
        break;
    }
    }
    return QString::fromLatin1(buffer);
}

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
    const bool numeric = QByteArray("diuxXofFeEgGaA").contains(conversion.letter);
    if (numeric && argument.kind != LogArgument::Kind::Text) {
        return printfNumber(conversion, argument);
    }
    QString text = asText(argument);
    if (conversion.precision.size() > 1) {
        text.truncate(conversion.precision.mid(1).toInt());
    }
    const int width = conversion.width.toInt();
    if (text.size() < width) {
        const QString padding(width - text.size(), QLatin1Char(' '));
        text = conversion.flags.contains('-') ? text + padding : padding + text;
    }
    return text;
}

bool isLengthModifier(char c) {
    return c == 'h' || c == 'l' || c == 'q' || c == 'L' || c == 'j' || c == 'z' || c == 't';
}

} // namespace

FormattedLogMessage formatLogMessage(const char* format, std::span<const LogArgument> arguments) {
    FormattedLogMessage message;
    if (format == nullptr) {
        return message;
    }
    const QByteArray text(format);
    QByteArray literal;
    const auto flushLiteral = [&] {
        const QString piece = QString::fromUtf8(literal);
        message.redacted += piece;
        message.full += piece;
        literal.clear();
    };
    std::size_t next = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text.at(i);
        if (c != '%') {
            literal += c;
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == '%') {
            literal += '%';
            i += 2;
            continue;
        }
        Conversion conversion;
        qsizetype j = i + 1;
        if (j < text.size() && text.at(j) == '{') {
            const qsizetype close = text.indexOf('}', j);
            if (close < 0) {
                break;
            }
            for (const QByteArray& attribute : text.mid(j + 1, close - j - 1).split(',')) {
                if (attribute.trimmed() == "public") {
                    conversion.isPublic = true;
                }
            }
            j = close + 1;
        }
        while (j < text.size() && QByteArray("-+ #0'").contains(text.at(j))) {
            conversion.flags += text.at(j++);
        }
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text.at(j)))) {
            conversion.width += text.at(j++);
        }
        if (j < text.size() && text.at(j) == '.') {
            conversion.precision += text.at(j++);
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text.at(j)))) {
                conversion.precision += text.at(j++);
            }
        }
        while (j < text.size() && isLengthModifier(text.at(j))) {
            ++j;
        }
        if (j >= text.size()) {
            literal += text.mid(i);
            break;
        }
        conversion.letter = text.at(j);
        conversion.flags.replace('\'', QByteArray());
        flushLiteral();
        if (next < arguments.size()) {
            const QString value = render(conversion, arguments[next++]);
            message.full += value;
            message.redacted += conversion.isPublic ? value : QStringLiteral("<private>");
        } else {
            message.full += QStringLiteral("<missing>");
            message.redacted += QStringLiteral("<missing>");
        }
        i = j + 1;
    }
    flushLiteral();
    return message;
}

} // namespace Platform
